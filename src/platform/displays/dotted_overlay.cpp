#include "platform/displays/dotted_overlay.h"

#include <QPainter>

namespace {

// The value each channel takes where the pen draws over it, for every value it had: rows of
// one grey each, and the first pixel of a dotted line is always drawn.
bool recordBlend(const QPen& pen, std::array<std::array<std::uint8_t, 256>, 3>& blend) {
    QImage probe(4, 256, QImage::Format_RGB32);
    for (int v = 0; v < 256; ++v) {
        auto* line = reinterpret_cast<QRgb*>(probe.scanLine(v));
        for (int x = 0; x < probe.width(); ++x) line[x] = qRgb(v, v, v);
    }
    {
        QPainter p(&probe);
        p.setPen(pen);
        for (int v = 0; v < 256; ++v) p.drawLine(0, v, probe.width() - 1, v);
    }
    for (int v = 0; v < 256; ++v) {
        const QRgb c = probe.pixel(0, v);
        blend[0][static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(qRed(c));
        blend[1][static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(qGreen(c));
        blend[2][static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(qBlue(c));
    }
    // A pen that leaves black black could not show where it drew.
    return blend[0][0] != 0 || blend[1][0] != 0 || blend[2][0] != 0;
}

}  // namespace

void DottedOverlay::clear() {
    offsets_.clear();
    under_.clear();
    size_ = QSize();
    on_ = false;
}

void DottedOverlay::record(QSize size, const QPen& pen, std::span<const QLine> lines) {
    clear();
    if (size.isEmpty() || lines.empty() || !recordBlend(pen, blend_)) return;
    size_ = size;
    // Each line alone on black: the pixels it changes are the ones it draws.
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    const auto* px = reinterpret_cast<const QRgb*>(canvas.constBits());
    const int count = size.width() * size.height();
    for (const QLine& line : lines) {
        {
            QPainter p(&canvas);
            p.setPen(pen);
            p.drawLine(line);
        }
        auto* dst = reinterpret_cast<QRgb*>(canvas.bits());
        for (int i = 0; i < count; ++i) {
            if ((px[i] & 0x00ffffffu) == 0) continue;
            offsets_.push_back(i);
            dst[i] = qRgb(0, 0, 0);
        }
    }
    under_.assign(offsets_.size(), 0);
}

void DottedOverlay::put(QImage& image) {
    if (on_ || offsets_.empty() || image.size() != size_) return;
    auto* px = reinterpret_cast<QRgb*>(image.bits());
    const auto& r = blend_[0];
    const auto& g = blend_[1];
    const auto& b = blend_[2];
    for (std::size_t i = 0; i < offsets_.size(); ++i) {
        QRgb& c = px[offsets_[i]];
        under_[i] = c;
        c = 0xff000000u | (static_cast<QRgb>(r[(c >> 16) & 0xffu]) << 16) |
            (static_cast<QRgb>(g[(c >> 8) & 0xffu]) << 8) | b[c & 0xffu];
    }
    on_ = true;
}

void DottedOverlay::take(QImage& image) {
    if (!on_) return;
    on_ = false;
    if (image.size() != size_) return;
    restoreInto(image);
}

void DottedOverlay::restoreInto(QImage& copy) const {
    if (offsets_.empty() || copy.size() != size_) return;
    auto* px = reinterpret_cast<QRgb*>(copy.bits());
    // Backwards, so a pixel drawn twice ends with what was there before the first line.
    for (std::size_t i = offsets_.size(); i-- > 0;) px[offsets_[i]] = under_[i];
}
