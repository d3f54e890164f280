/*
 * Checks the analysis palettes: the user palette, built as a logical palette block and read back
 * into 256 colours by paletteFromLogicalBlock; the eight named built-in palettes; and the three
 * colour maps. Each data-driven slot has a _data table whose rows the matching body reads by
 * column name with QFETCH, so each row runs and reports as its own case. Colours are compared as
 * analysis::rgb values. The brightness and lightness checks unpack them with red in bits 16 to 23,
 * green in bits 8 to 15 and blue in bits 0 to 7.
 */
#include <QTest>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/analysis/palette.h"

class PaletteTest : public QObject {
    Q_OBJECT
private slots:
    // Sample points along the user palette: black through entry 10, then a grey ramp reaching 252
    // at 127, and pure white at 128. Above that, red stays full while green and blue fall
    // together, reaching 3 at 245. Entries 246 to 255 are black again.
    void userPaletteEntries_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::newRow("0") << 0 << 0 << 0 << 0;
        QTest::newRow("9") << 9 << 0 << 0 << 0;
        QTest::newRow("10") << 10 << 0 << 0 << 0;
        QTest::newRow("11") << 11 << 2 << 2 << 2;
        QTest::newRow("12") << 12 << 4 << 4 << 4;
        QTest::newRow("127") << 127 << 252 << 252 << 252;
        QTest::newRow("128") << 128 << 255 << 255 << 255;
        QTest::newRow("129") << 129 << 255 << 253 << 253;
        QTest::newRow("200") << 200 << 255 << 99 << 99;
        QTest::newRow("245") << 245 << 255 << 3 << 3;
        QTest::newRow("246") << 246 << 0 << 0 << 0;
        QTest::newRow("255") << 255 << 0 << 0 << 0;
    }
    // Every row builds a fresh block and palette, so no case depends on another. has_value is
    // checked before dereferencing the optional.
    void userPaletteEntries() {
        QFETCH(int, entry);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        const auto block = analysis::userPaletteBlock();
        const auto p = analysis::paletteFromLogicalBlock(block);
        QVERIFY(p.has_value());
        QCOMPARE((*p)[static_cast<std::size_t>(entry)], analysis::rgb(r, g, b));
    }

    // The block the palette switch's last position builds: a 16-bit version and count, then
    // red, green, blue and an empty flags byte per entry, red fading in after white at 128.
    void userPaletteBlockLayout() {
        // The 1028 bytes are a 4-byte header plus 256 entries of 4 bytes each, with entry k
        // starting at offset 4 + 4k. The version and count are read low byte first, giving 768 and
        // 256.
        const analysis::LogicalPaletteBlock block = analysis::userPaletteBlock();
        QCOMPARE(block.size(), std::size_t{1028});
        QCOMPARE(block[0] | block[1] << 8, 768);
        QCOMPARE(block[2] | block[3] << 8, 256);
        // For every entry the flags byte at offset 7 + 4k is zero, and green equals blue, so each
        // colour is either a grey or a red tint.
        for (std::size_t k = 0; k < 256; ++k) {
            QCOMPARE(int(block[7 + 4 * k]), 0);
            QCOMPARE(int(block[5 + 4 * k]), int(block[6 + 4 * k]));  // green equals blue
        }
        // Entry 200 starts at offset 4 + 800, and its red 255 and green 99 match the "200" row of
        // userPaletteEntries.
        QCOMPARE(int(block[4 + 4 * 200]), 255);
        QCOMPARE(int(block[5 + 4 * 200]), 99);
        QCOMPARE(analysis::kUserPaletteName, std::string_view("User"));
    }

    // The block is freed before the palette is read, so the palette returned must hold its own
    // colours rather than point into the block.
    void userPaletteIsCopied() {
        auto block = std::make_unique<analysis::LogicalPaletteBlock>(analysis::userPaletteBlock());
        const auto p = analysis::paletteFromLogicalBlock(*block);
        block.reset();  // the block lives only during the call
        QVERIFY(p.has_value());
        QCOMPARE((*p)[128], analysis::rgb(255, 255, 255));
    }

    // A block needs a 4-byte header and at least one entry. The rows give no bytes, half a header,
    // a count of 0, and a count of 256 (0x00, 0x01 read low byte first) with no entry bytes after
    // the header.
    void shortOrEmptyBlocksGiveNothing_data() {
        QTest::addColumn<std::vector<std::uint8_t>>("block");
        QTest::newRow("empty") << std::vector<std::uint8_t>{};
        QTest::newRow("half header") << std::vector<std::uint8_t>{0x00, 0x03};
        QTest::newRow("no entries") << std::vector<std::uint8_t>{0x00, 0x03, 0x00, 0x00};
        QTest::newRow("count beyond data") << std::vector<std::uint8_t>{0x00, 0x03, 0x00, 0x01};
    }
    void shortOrEmptyBlocksGiveNothing() {
        QFETCH(std::vector<std::uint8_t>, block);
        QVERIFY(!analysis::paletteFromLogicalBlock(block).has_value());
    }

    // With a count of 2 the 256 levels split evenly: levels 0 to 127 take the first entry and
    // levels 128 to 255 take the second.
    void shortBlockSpreadsItsEntries() {
        // Two entries claimed, two present: the low half of the levels takes the first.
        const std::vector<std::uint8_t> block = {0x00, 0x03, 0x02, 0x00, 10, 20,
                                                 30,   0,    40,   50,   60, 0};
        const auto p = analysis::paletteFromLogicalBlock(block);
        QVERIFY(p.has_value());
        QCOMPARE((*p)[0], analysis::rgb(10, 20, 30));
        QCOMPARE((*p)[127], analysis::rgb(10, 20, 30));
        QCOMPARE((*p)[128], analysis::rgb(40, 50, 60));
        QCOMPARE((*p)[255], analysis::rgb(40, 50, 60));
    }

    // Each row gives an index's name as kPaletteNames holds it, and the colours at level 0 and
    // level 255.
    void builtinEndColours_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("first");
        QTest::addColumn<quint32>("last");
        QTest::newRow("0") << 0 << "HSV" << analysis::rgb(255, 0, 0) << analysis::rgb(255, 0, 6);
        QTest::newRow("1") << 1 << "Theshold" << analysis::rgb(0, 0, 0)
                           << analysis::rgb(255, 255, 255);
        QTest::newRow("2") << 2 << "Black-White" << analysis::rgb(0, 0, 0)
                           << analysis::rgb(255, 255, 255);
        QTest::newRow("3") << 3 << "White-Black" << analysis::rgb(255, 255, 255)
                           << analysis::rgb(0, 0, 0);
        QTest::newRow("4") << 4 << "Bone" << analysis::rgb(0, 0, 0) << analysis::rgb(255, 255, 255);
        QTest::newRow("5") << 5 << "Cooper" << analysis::rgb(0, 0, 0)
                           << analysis::rgb(255, 199, 127);
        QTest::newRow("6") << 6 << "Cool" << analysis::rgb(0, 255, 255)
                           << analysis::rgb(255, 0, 255);
        QTest::newRow("7") << 7 << "Hot" << analysis::rgb(3, 0, 0) << analysis::rgb(255, 255, 255);
    }
    void builtinEndColours() {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(quint32, first);
        QFETCH(quint32, last);
        // QString::fromUtf8 on a bare .data() pointer reads up to a terminating zero, so each name
        // in kPaletteNames must end in one.
        QCOMPARE(QString::fromUtf8(analysis::kPaletteNames[static_cast<std::size_t>(index)].data()),
                 name);
        const auto& p = analysis::builtinPalette(index);
        QCOMPARE(p.front(), first);
        QCOMPARE(p.back(), last);
    }

    // In palette 1, levels 0 to 31 are black and level 32 is the first visible colour. The two
    // neighbours pin that edge.
    void thresholdHidesTheLowLevels() {
        const auto& p = analysis::builtinPalette(1);
        QCOMPARE(p[31], analysis::rgb(0, 0, 0));
        QVERIFY(p[32] != analysis::rgb(0, 0, 0));
    }

    // Only the rising palettes are listed: 3 runs from white to black, and 0 and 6 change hue
    // rather than brightness.
    void rampsClimbSteadily_data() {
        QTest::addColumn<int>("index");
        for (int i : {2, 4, 5, 7}) QTest::newRow(qPrintable(QString::number(i))) << i;
    }
    void rampsClimbSteadily() {
        QFETCH(int, index);
        const auto& p = analysis::builtinPalette(index);
        // Brightness is the plain sum of the three channels, from 0 to 765. A step may stay level
        // but never drop.
        const auto brightness = [](std::uint32_t c) {
            return static_cast<int>(((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff));
        };
        for (std::size_t k = 1; k < p.size(); ++k)
            QVERIFY(brightness(p[k]) >= brightness(p[k - 1]));
    }

    // Colour map indices 0 to 2, with their names as kColourMapNames holds them and the colours at
    // level 0 and level 255.
    void colourMapEndColours_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("first");
        QTest::addColumn<quint32>("last");
        QTest::newRow("viridis") << 0 << "Viridis" << analysis::rgb(68, 1, 84)
                                 << analysis::rgb(253, 231, 37);
        QTest::newRow("cividis") << 1 << "Cividis" << analysis::rgb(0, 34, 78)
                                 << analysis::rgb(254, 232, 56);
        QTest::newRow("magma") << 2 << "Magma" << analysis::rgb(0, 0, 4)
                               << analysis::rgb(252, 253, 191);
    }
    void colourMapEndColours() {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(quint32, first);
        QFETCH(quint32, last);
        QCOMPARE(
            QString::fromUtf8(analysis::kColourMapNames[static_cast<std::size_t>(index)].data()),
            name);
        const auto& p = analysis::colourMap(index);
        QCOMPARE(p.front(), first);
        QCOMPARE(p.back(), last);
    }

    // CIE L* of each colour (sRGB, D65) rises with the level, and by about the same amount
    // each step: no band of levels is squeezed into a few shades.
    void colourMapLightnessRisesEvenly_data() {
        // darkest and lightest are the expected L* at level 0 and level 255, each allowed a margin
        // of 3.
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("darkest");
        QTest::addColumn<double>("lightest");
        QTest::newRow("viridis") << 0 << 15.0 << 90.0;
        QTest::newRow("cividis") << 1 << 12.0 << 90.0;
        QTest::newRow("magma") << 2 << 0.0 << 97.0;
    }
    void colourMapLightnessRisesEvenly() {
        QFETCH(int, index);
        QFETCH(double, darkest);
        QFETCH(double, lightest);
        const auto& p = analysis::colourMap(index);
        // Decodes one sRGB channel to linear light: v / 12.92 at or below 0.04045, otherwise ((v +
        // 0.055) / 1.055) raised to 2.4.
        const auto linear = [](std::uint32_t c, int shift) {
            const double v = ((c >> shift) & 0xffu) / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        const auto lightness = [&](std::uint32_t c) {
            // Y is the luminance of the linear channels. L* is 116 * cbrt(Y) - 16 above 216/24389,
            // and the linear branch below that. For example, white gives Y = 1 and L* = 100, and
            // black gives 0.
            const double y = 0.2126 * linear(c, 16) + 0.7152 * linear(c, 8) + 0.0722 * linear(c, 0);
            return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
        };
        QVERIFY(lightness(p.front()) >= darkest - 3.0 && lightness(p.front()) <= darkest + 3.0);
        QVERIFY(lightness(p.back()) >= lightest - 3.0 && lightness(p.back()) <= lightest + 3.0);
        // This is the average L* step over the 255 steps. For viridis, about (90 - 15) / 255 =
        // 0.29, so every step must lie between -0.05 and about 0.88.
        const double mean = (lightness(p.back()) - lightness(p.front())) / 255.0;
        for (std::size_t k = 1; k < p.size(); ++k) {
            const double step = lightness(p[k]) - lightness(p[k - 1]);
            QVERIFY2(step > -0.05, qPrintable(QStringLiteral("falls at level %1").arg(k)));
            QVERIFY2(step < 3.0 * mean, qPrintable(QStringLiteral("jumps at level %1").arg(k)));
        }
    }

    // Indices are compared by address, so an out-of-range index must return the very same table as
    // the nearest valid one: 0 to 2 for colour maps, 0 to 7 for built-in palettes.
    void indexOutsideGivesTheNearest() {
        QCOMPARE(&analysis::colourMap(-1), &analysis::colourMap(0));
        QCOMPARE(&analysis::colourMap(5), &analysis::colourMap(2));
        QCOMPARE(&analysis::builtinPalette(-3), &analysis::builtinPalette(0));
        QCOMPARE(&analysis::builtinPalette(99), &analysis::builtinPalette(7));
    }
};

// QTEST_APPLESS_MAIN builds main without an application object. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(PaletteTest)
#include "palette_test.moc"
