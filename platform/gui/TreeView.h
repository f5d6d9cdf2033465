// A list of nodes in a tree view's look, at the top level only: each node
// has a text (code-page), a picture number into the view's image list and a
// data object it owns. Nodes may be added unread: the view asks for their
// text, picture and data only when it first needs them (shown, selected or
// asked for), so a long stored list costs its first screen at start.
// Additions, deletions, selection changes and requests for a context menu
// are reported; painting is held back between BeginUpdate and EndUpdate.
#pragma once

#include "platform/gui/Controls.h"

#include <functional>
#include <memory>
#include <string>

namespace gui {

// The data a node owns; freed with the node.
class TTreeNodeData {
public:
    virtual ~TTreeNodeData() = default;
};

class TCustomImageList;
class TTreeView;

class TTreeNode {
public:
    const std::string& GetText() const { return text_; }
    // Shown at the next repaint.
    void SetText(std::string Text) { text_ = std::move(Text); }
    // Read when the node is painted: after changing it, repaint the view.
    int32_t ImageIndex = 0;
    // Owned by the node.
    std::unique_ptr<TTreeNodeData> Data;
    // Position among the nodes, from 0.
    int32_t Index() const;

private:
    friend class TTreeView;
    TTreeNode(TTreeView& Owner, std::string Text);
    TTreeView& owner_;
    std::string text_;
};

class TTreeView : public TWinControl {
public:
    TTreeView();
    ~TTreeView() override;

    // Every node, read or not.
    int32_t Count() const;
    // The node at Index, read first when it is not yet.
    TTreeNode* Item(int32_t Index) const;
    // The node at Index when it has been read, else null.
    TTreeNode* ReadItem(int32_t Index) const;
    // A node before all others, or after all others.
    TTreeNode& AddFirst(const std::string& Text);
    TTreeNode& Add(const std::string& Text);
    // A node at Index, before the one there (past the end: after all).
    TTreeNode& Insert(int32_t Index, const std::string& Text);
    // Count nodes after all others, read through OnReadNode when first
    // needed; not reported as additions.
    void AddUnread(int32_t Count);
    // Reports the deletion, then removes the node (freeing its data).
    void Delete(TTreeNode& Node);
    // Deletes every node, each reported.
    void Clear();
    TTreeNode* GetSelected() const;
    void SetSelected(TTreeNode* Node);
    // Holds back painting while nodes are added or deleted.
    void BeginUpdate();
    void EndUpdate();
    // The pictures shown before the nodes' texts (not owned; none: texts
    // only). The list must outlive the view or be unset first.
    TCustomImageList* GetImages() const;
    void SetImages(TCustomImageList* Value);

    std::function<void(TTreeView&, TTreeNode&)> OnAddition;
    std::function<void(TTreeView&, TTreeNode&)> OnDeletion;
    std::function<void(TTreeView&, TTreeNode*)> OnChange;
    // An unread node is first needed: the handler gives it its text,
    // picture and data (it is called while the view paints, so it must not
    // throw). Index is the node's present position.
    std::function<void(TTreeView&, TTreeNode&, int32_t Index)> OnReadNode;
    // The user asked for a context menu: a right click (the node under it
    // is selected first, so that a command acts on the node clicked) or
    // the keyboard's menu key. ScreenPos is where the menu belongs: the
    // mouse, or the selected node for the keyboard.
    std::function<void(TTreeView&, TPoint ScreenPos)> OnContextPopup;

private:
    friend class TTreeNode;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace gui
