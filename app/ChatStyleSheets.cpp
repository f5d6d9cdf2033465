/*
 * Builds the sheets in layers, each setup running the simpler one before adding its own settings.
 * The bottom layer clears the text and paragraph styles first, so a repeated setup rebuilds them
 * instead of piling up duplicates.
 */
#include "app/ChatStyleSheets.h"

namespace chatapp {

using richtext::TFontInfo;

namespace {
TFontInfo& AddNormal(richtext::TRPStyle& Sheet) {
    TFontInfo& normal = *Sheet.GetTextStyles().Add();
    normal.StyleName = "Normal";
    normal.FontName = "Arial";
    return normal;
}
} // namespace

void SetUpPlainSheet(richtext::TRPStyle& Sheet) {
    Sheet.GetTextStyles().Clear();
    AddNormal(Sheet);
    Sheet.GetParaStyles().Clear();
    Sheet.GetParaStyles().Add()->StyleName = "Left";
}

void SetUpEditorSheet(richtext::TRPStyle& Sheet) {
    SetUpPlainSheet(Sheet);
    Sheet.FullRedraw = true;
    Sheet.HoverColor = gui::clRed;
    Sheet.CheckpointColor = gui::clLime;
}

void SetUpViewerSheet(richtext::TRPStyle& Sheet) {
    SetUpEditorSheet(Sheet);
    // Has to follow the editor setup, whose clearing would otherwise remove this style.
    TFontInfo& bold = AddNormal(Sheet);
    bold.Style.Include(gui::fsBold);
    bold.Standard = false;
}

} // namespace chatapp
