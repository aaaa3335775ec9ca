#pragma once

#include <jpeglib.h>

#include <condition_variable>
#include <mutex>

// How two decoders of one file meet: one reads coefficients and tells how far
// it has got; the other waits on that, and outputs rows behind it by one rule.

namespace kadrix::jpeg {

// A value one thread changes and others wait on.
template <typename Value>
class Shared {
public:
    explicit Shared(Value initial = {}) : value_(initial) {}
    template <typename Change>
    void update(Change&& change) {
        {
            const std::lock_guard lock(mutex_);
            change(value_);
        }
        changed_.notify_all();
    }
    template <typename Ready>
    Value await(Ready&& ready) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ready(value_); });
        return value_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Value value_;
};

// How far a reader's scan of interest has got: the iMCU rows of coefficients
// it has completed, and whether its reading has ended.
class ScanProgress {
public:
    enum class Reading { Going, Done, Failed };
    struct Seen {
        JDIMENSION rows = 0;
        Reading reading = Reading::Going;
    };
    void passed(JDIMENSION rows) {
        shared_.update([rows](Seen& seen) { seen.rows = rows; });
    }
    void end(Reading how) {
        shared_.update([how](Seen& seen) {
            if (seen.reading == Reading::Going) seen.reading = how;
        });
    }
    // Waits until more than `rows` iMCU rows are passed or the reading has ended.
    Seen awaitBeyond(JDIMENSION rows) {
        return shared_.await([rows](const Seen& seen) { return seen.rows > rows || seen.reading != Reading::Going; });
    }
    // Waits until a reader coming after this one may decode iMCU row `row`.
    Seen awaitReadable(JDIMENSION row);
    Seen seen() {
        return shared_.await([](const Seen&) { return true; });
    }
    Reading awaitEnd() {
        return shared_.await([](const Seen& seen) { return seen.reading != Reading::Going; }).reading;
    }

private:
    Shared<Seen> shared_;
};

// Whether a reader whose scans come after another's may decode iMCU row
// `row` of its scan: the other has completed that row of its last scan (and
// so of every scan it reads), or has read all it will.
inline bool RowReadable(JDIMENSION row, const ScanProgress::Seen& before) {
    return before.rows > row || before.reading != ScanProgress::Reading::Going;
}

// An output pass reading coefficients another decoder is still writing stays
// this many iMCU rows behind the rows that decoder has completed: a row's
// upsampling needs the next iMCU row as well, which libjpeg decodes first, so
// one would do; the second keeps a row in hand.
constexpr JDIMENSION kIMCURowsBehind = 2;

// The picture rows such a pass may have written when the reader has
// completed `passed` iMCU rows (of `rowsPerIMCURow` pixel rows each): every
// row once its reading has ended.
inline JDIMENSION RowsOutputBehind(JDIMENSION passed, bool ended, JDIMENSION rowsPerIMCURow, JDIMENSION height) {
    if (ended) return height;
    if (passed <= kIMCURowsBehind) return 0;
    const unsigned long long rows = (unsigned long long)(passed - kIMCURowsBehind) * rowsPerIMCURow;
    return rows < height ? JDIMENSION(rows) : height;
}

inline ScanProgress::Seen ScanProgress::awaitReadable(JDIMENSION row) {
    return shared_.await([row](const Seen& seen) { return RowReadable(row, seen); });
}

}  // namespace kadrix::jpeg
