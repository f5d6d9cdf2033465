// A drag of a view's selection: the formats it offers (RPF, RTF, plain
// text, the selected bitmap or enhanced metafile), each rendered from the
// selection only when a target asks, or in advance (PrepareData) when the
// target is about to delete the selection it was dragged from.
#pragma once

#include "platform/gui/DataTransfer.h"

#include <string>
#include <vector>

namespace richtext {

class TCustomRichPane;

class TRPDropSource : public gui::TDragData {
public:
    explicit TRPDropSource(TCustomRichPane& View) : view_(&View) {}

    // In order: RPF, RTF, plain text, then the selected picture's format.
    std::vector<std::string> Formats() override;
    // A prepared format is handed out once as it was prepared.
    std::string Render(std::string_view Mime) override;
    bool IsFormatSupported(std::string_view Mime);
    std::string RenderStream(std::string_view Mime);
    bool PrepareData(std::string_view Mime);
    // The view is gone or the drag ended: nothing more is rendered.
    void Detach() { view_ = nullptr; }

private:
    TCustomRichPane* view_;
    std::string preparedFormat_;
    std::string prepared_;
    bool hasPrepared_ = false;
};

} // namespace richtext
