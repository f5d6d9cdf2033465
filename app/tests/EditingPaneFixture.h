// The main window's editing pane on a private X server for its tests: the
// window on the screen with the editor, documents to start from and the
// insert-table dialog answered.
#pragma once

#include "ClientFixture.h"
#include "MessageTestSupport.h"
#include "WindowTestSupport.h"

#include "app/ActionsResource.h"
#include "app/FormChat.h"
#include "platform/gui/Application.h"
#include "platform/gui/UrlOpener.h"
#include "platform/gui/tests/XvfbServer.h"
#include "richtext/actions/dialogs/RPInsTableForm.h"
#include "richtext/editor/RPEditRPData.h"
#include "richtext/model/RPItemTypes.h"

#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <filesystem>

namespace apptest {

using chatapp::TrvActionsResource;
using richtext::TRPStyle;

inline std::string Utf8(const std::string& ansi) {
    return rtl::AnsiToUtf8(ansi);
}

class EditingPaneTest : public ClientFixture {
protected:
    void SetUp() override {
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        StartClient({});
        ShowWindow();
        actions = chatapp::rpActionsResource;
    }
    void TearDown() override {
        gui::SetModalHandler(nullptr);
        gui::SetUrlOpener(nullptr);
        // Nothing left to ask about when the window goes.
        if (form) form->RichPaneEdit1->Modified = false;
        ClientFixture::TearDown();
    }

    richtext::TRichPaneEdit& Editor() { return *form->RichPaneEdit1; }
    richtext::TCustomRPData& Data() { return Editor().RPData(); }
    void Focus(gui::TWinControl& Control) {
        Control.SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gui::FocusedControl() == &Control; }, 2000));
    }
    // One paragraph of text, all of it selected.
    void StartWith(const char* Text) {
        Editor().Clear();
        Data().AddText(rtl::Utf8ToAnsi(Text), 0, 0);
        Editor().FormatDocument();
        Editor().SelectAll();
        Editor().Modified = false;
    }
    const richtext::TFontInfo& TextStyleOf(int32_t ItemNo) {
        return *form->RPStyle1.GetTextStyles().GetItem(Data().GetItemStyle(ItemNo));
    }
    bool HasItem(int32_t StyleNo) {
        for (int32_t i = 0; i < Data().GetItemCount(); ++i)
            if (Data().GetItem(i)->StyleNo == StyleNo) return true;
        return false;
    }
    // The insert-table dialog answered with a table of Rows x Cols.
    void AnswerInsertTable(int32_t Rows, int32_t Cols) {
        gui::SetModalHandler([Rows, Cols](gui::TForm& dialog) -> int32_t {
            auto* table = dynamic_cast<richtext::TfrmInsTable*>(&dialog);
            EXPECT_NE(table, nullptr) << "another dialog";
            if (!table) return gui::mrCancel;
            table->SetRowCount(Rows);
            table->SetColCount(Cols);
            return gui::mrOk;
        });
    }
    // A bold headline, a list of Points and a table of two rows and Cols
    // columns, each made by a click on a tool bar (typed texts in ASCII).
    void ComposeWithToolBars(const char* Headline, gui::TAction* ListAction,
                             std::initializer_list<const char*> Points, int32_t Cols) {
        StartWith(Headline);
        gui::TToolButton& bold = *FindButton(*form->ToolBar2, actions->rpActionFontBold1);
        gui::TToolButton& list = *FindButton(*form->ToolBar2, ListAction);
        bold.Click();
        QWidget* editor = form->RichPaneEdit1->ClientWidget();
        Focus(Editor());
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        bold.Click();
        list.Click();
        for (const char* point : Points) {
            QTest::keyClicks(editor, point);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        list.Click();
        AnswerInsertTable(2, Cols);
        form->ToolButton12->Click();
    }
    TrvActionsResource* actions = nullptr;
};

} // namespace apptest
