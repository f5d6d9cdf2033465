// What tests of a view control share: a widget application and a view of
// the given size on the layout tests' style sheet, shown offscreen.
#pragma once

#include "richtext/view/RichPane.h"
#include "richtext/view/tests/LayoutTestSupport.h"

#include "platform/gui/Controls.h"

#include <QTest>
#include <QWidget>

namespace richtext::testing {

// Sheet is filled with the layout tests' styles; the view is exposed when
// this returns (an empty pointer when the window never showed).
template <class Pane>
std::unique_ptr<Pane> ShowPane(TRPStyle& Sheet, int32_t Width, int32_t Height) {
    gui::EnsureWidgetApplication();
    gui::SetScreenPixelsPerInch(96);
    FillLayoutSheet(Sheet);
    auto pane = std::make_unique<Pane>();
    pane->SetStyle(&Sheet);
    pane->SetBounds(0, 0, Width, Height);
    pane->Widget()->show();
    if (!QTest::qWaitForWindowExposed(pane->Widget())) return nullptr;
    return pane;
}

} // namespace richtext::testing
