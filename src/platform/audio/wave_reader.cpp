/*
 * Wraps a libsndfile handle. open checks the header and gives the handle to the reader, whose
 * destructor closes it, while seek and read keep position_ in step with the file's read position.
 */
#include "wave_reader.h"

#include "platform/files/file_names.h"

#include <sndfile.h>

std::unique_ptr<WaveReader> WaveReader::open(const QString& path) {
    if (path.isEmpty()) return nullptr;
    SF_INFO info{};
    SNDFILE* file = sf_open(encodeFileName(path).constData(), SFM_READ, &info);
    if (!file) return nullptr;
    // A header with no rate, no channels or a negative length is refused, and the handle is closed
    // first so it is not leaked.
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) {
        sf_close(file);
        return nullptr;
    }
    return std::unique_ptr<WaveReader>(new WaveReader(file, info.samplerate, info.channels,
                                                      static_cast<std::int64_t>(info.frames)));
}

WaveReader::WaveReader(sf_private_tag* file, int rate, int channels, std::int64_t frames)
    : file_(file), sampleRate_(rate), channels_(channels), frames_(frames) {}

WaveReader::~WaveReader() {
    sf_close(file_);
}

bool WaveReader::seek(std::int64_t frame) {
    if (frame < 0 || frame > frames_) return false;
    // Seeking to the current position skips the library call.
    if (frame == position_) return true;
    if (sf_seek(file_, static_cast<sf_count_t>(frame), SEEK_SET) < 0) return false;
    position_ = frame;
    return true;
}

std::int64_t WaveReader::read(float* out, std::int64_t frames) {
    if (frames <= 0) return 0;
    const sf_count_t got = sf_readf_float(file_, out, static_cast<sf_count_t>(frames));
    if (got <= 0) return 0;
    position_ += got;
    return static_cast<std::int64_t>(got);
}
