// Live spelling: a worker thread that walks a view's document, table cells
// included, cuts its text items into words and asks the view's
// OnSpellingCheck about each word, then marks the misspelled ones. Only
// the handler runs on the worker: every read and change of the document
// (taking an item's words, clearing and adding marks) happens inside a
// synchronous call on the GUI thread and is dropped when an edit came in
// between, so no change of the document needs to wait for the worker.
// Marks move with typed and deleted characters; a word typed into is
// asked again when the caret leaves it.
#pragma once

#include "platform/rtl/Threads.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace richtext {

class TCustomRPData;
class TCustomRPItemInfo;
class TCustomRichPane;
class TRichPaneRPData;

// The view's spelling question: Misspelled is set when Word (UTF-16) is
// wrong in the text style StyleNo. It runs on the worker thread and must
// touch neither the view nor its document.
using TRPSpellingCheckEvent = std::function<void(TCustomRichPane&, const std::u16string& Word,
                                                 int32_t StyleNo, bool& Misspelled)>;

class TRPWordEnumThread : public rtl::TThread {
public:
    explicit TRPWordEnumThread(TCustomRichPane& View);
    ~TRPWordEnumThread() override;

    // All of these run on the GUI thread.
    // The walk starts again at the first item of the view's document.
    void Reset();
    // Stops the work in hand (its answers are dropped); ForgetRestart
    // drops the pending restart point and the marks of the item cut short.
    void Pause(bool ForgetRestart);
    // Goes on from the pending restart point once no edit came for 50 ms.
    void ResumeAfterEdit();
    // Starts the walk at once (the first start, or again after Pause).
    void Run();
    // Stops and joins the thread; it never runs again.
    void Finish();
    // Keeps the point unless one earlier in the same document is pending.
    void SetRestartPoint(TCustomRPData& RPData, int32_t ItemNo, int32_t Offs);
    // The document goes away: a walk inside it starts again from the top.
    void ForgetDocument(const TCustomRPData& RPData);
    // Whether the walk is at or past the item.
    bool HasReached(TCustomRPData& RPData, int32_t ItemNo);
    // When an edit left a word unchecked, the item is checked again now.
    void CheckModifiedWord(TCustomRPData& RPData, int32_t ItemNo);
    // The whole document is checked and the thread idles.
    bool IsIdle();

    // Typing changed a word the walk had passed: it is checked again once
    // the caret leaves it (GUI thread).
    bool ModifiedWordPending = false;
    // In the item the walk goes on with, only the words without a mark are
    // checked; the marked ones keep their marks (GUI thread).
    bool OnlyUnmarkedWords = false;

protected:
    void Execute() override;

private:
    struct TBatch;
    // GUI thread: finds the next words to check or ends the walk.
    void TakeNextItem(TBatch& Batch);
    // GUI thread: marks the misspelled words of a batch still current.
    void ApplyMarks(TBatch& Batch);
    void ApplyRestartPoint();
    // The walk goes on with the next item of its document.
    void NextItem();
    // Order of the walk's place against the item (positive when past it;
    // past it too when the two cannot be compared).
    int32_t CompareWith(TCustomRPData& RPData, int32_t ItemNo);
    // A new epoch: the work in hand is dropped.
    void NewEpoch();

    TCustomRichPane& View;
    // The walk, touched only on the GUI thread.
    TCustomRPData* Document = nullptr;
    int32_t ItemIndex = 0;
    // 1-based character of the current item where checking goes on.
    int32_t ScanFrom = 1;
    TCustomRPData* RestartData = nullptr;
    int32_t RestartItem = -1;
    int32_t RestartOffset = 0;
    bool ForceRestart = false;

    // Shared with the worker.
    std::mutex lock_;
    std::condition_variable wake_;
    bool running_ = false;
    bool finishing_ = false;
    uint64_t epoch_ = 0;
    std::chrono::steady_clock::time_point quietUntil_{};
};

// The view of a document's real root (nullptr when it is not shown by one).
TCustomRichPane* RPRootView(const TCustomRPData& RPData);
// The same for a view's own document, asked on every key typed: one that
// is its own root is shown by its view, found with no cast.
TCustomRichPane* RPRootView(const TRichPaneRPData& RPData);

} // namespace richtext
