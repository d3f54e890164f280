#include "platform/displays/column_writer.h"

#include "platform/analysis/spectrogram_column.h"
#include "platform/displays/spectrogram_canvas.h"

namespace {

bool rightOf(const analysis::ColumnPixels& left, const analysis::ColumnPixels& right) {
    return right.bottom == left.bottom + 1 && right.step == left.step;
}

}  // namespace

void ColumnWriter::add(const float* samples) {
    const analysis::ColumnPixels at = canvas_.nextColumn();
    canvas_.columnWritten();
    if (waiting_ && rightOf(*waiting_, at)) {
        column_.computeRightOf(samples, *waiting_);
        waiting_.reset();
        return;
    }
    // Not beside the one waiting (after a wrap, or with none waiting): this one waits.
    finish();
    column_.computeKeys(samples);
    waiting_ = at;
}

void ColumnWriter::finish() {
    if (!waiting_) return;
    column_.writeLast(*waiting_);
    waiting_.reset();
}
