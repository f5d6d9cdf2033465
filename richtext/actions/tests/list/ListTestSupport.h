// What the list tests share: an editor of plain paragraphs, the list of
// each paragraph read back, and a modal run answered by a handler that
// fills in the dialog it is given.
#pragma once

#include "../formatting/ActionTestSupport.h"
#include "platform/gui/Forms.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/model/RPMarker.h"

#include <functional>
#include <vector>

namespace richtext::testing {

struct ParaList {
    int32_t ListNo = -1;
    int32_t Level = 0;
    std::string Marker; // the marker's text as numbered
    bool operator==(const ParaList&) const = default;
};

class ListTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        // The RTF the lists are written as, and read back from the clipboard.
        RPInstallWriters();
        RPInstallRTFReader();
    }
    void TearDown() override {
        gui::SetModalHandler(nullptr);
        ActionTest::TearDown();
    }
    // The list of every paragraph in order.
    std::vector<ParaList> Lists() {
        std::vector<ParaList> found;
        TCustomRPData& data = Data();
        for (int32_t i = 0; i < data.GetItemCount(); ++i) {
            if (!data.IsParaStart(i)) continue;
            ParaList p;
            auto* marker = dynamic_cast<TRPMarkerItemInfo*>(data.GetItem(i));
            if (marker) {
                p.ListNo = marker->ListNo;
                p.Level = marker->Level;
                p.Marker = marker->MarkerText;
            }
            found.push_back(p);
        }
        return found;
    }
    // The item that starts paragraph Para (counted from 0).
    int32_t ParaItem(int32_t Para) {
        for (int32_t i = 0; i < Data().GetItemCount(); ++i)
            if (Data().IsParaStart(i) && Para-- == 0) return i;
        return -1;
    }
    // Puts the caret into paragraph Para, or selects paragraphs A..B.
    void CaretIn(int32_t Para) {
        const int32_t item = ParaItem(Para);
        Data().SetCaretAtItem(item, Data().GetItem(item)->StyleNo >= 0 ? 0 : 1);
    }
    void SelectParas(int32_t A, int32_t B) {
        int32_t first = ParaItem(A);
        if (Data().GetItem(first)->StyleNo < 0) ++first;
        const int32_t next = ParaItem(B + 1);
        const int32_t last = (next < 0 ? Data().GetItemCount() : next) - 1;
        Select(first, 0, last, static_cast<int32_t>(Data().GetRawItemText(last).size()));
    }
    // Modal runs are answered by Answer for forms of class F.
    template <class F> void AnswerDialogs(std::function<int32_t(F&)> Answer) {
        gui::SetModalHandler([Answer](gui::TForm& Form) -> int32_t {
            if (auto* f = dynamic_cast<F*>(&Form)) return Answer(*f);
            return gui::mrCancel;
        });
    }
    int32_t ListCount() const { return sheet.GetListStyles().Count(); }
};

} // namespace richtext::testing
