// A list of nodes in a tree view's look, at the top level only: each node
// has a text (code-page), a picture number into the view's image list and a
// data object it owns.
// Additions, deletions, selection changes and requests for a context menu
// are reported; refilling is cheap between BeginUpdate and EndUpdate.
#pragma once

#include "platform/gui/Controls.h"

#include <functional>
#include <memory>
#include <string>

class QTreeWidgetItem;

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
    QTreeWidgetItem* item_;
};

class TTreeView : public TWinControl {
public:
    TTreeView();
    ~TTreeView() override;

    int32_t Count() const;
    TTreeNode* Item(int32_t Index) const;
    // A node before all others, or after all others.
    TTreeNode& AddFirst(const std::string& Text);
    TTreeNode& Add(const std::string& Text);
    // Reports the deletion, then removes the node (freeing its data).
    void Delete(TTreeNode& Node);
    // Deletes every node, each reported.
    void Clear();
    TTreeNode* GetSelected() const;
    void SetSelected(TTreeNode* Node);
    // Holds back painting and list updates while nodes are added.
    void BeginUpdate();
    void EndUpdate();
    // The pictures shown before the nodes' texts (not owned; none: texts
    // only). The list must outlive the view or be unset first.
    TCustomImageList* GetImages() const;
    void SetImages(TCustomImageList* Value);

    std::function<void(TTreeView&, TTreeNode&)> OnAddition;
    std::function<void(TTreeView&, TTreeNode&)> OnDeletion;
    std::function<void(TTreeView&, TTreeNode*)> OnChange;
    // The user asked for a context menu: a right click (the node under it
    // is selected first, so that a command acts on the node clicked) or
    // the keyboard's menu key. ScreenPos is where the menu belongs: the
    // mouse, or the selected node for the keyboard.
    std::function<void(TTreeView&, TPoint ScreenPos)> OnContextPopup;

private:
    friend class TTreeNode;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    TTreeNode& Insert(int32_t Index, const std::string& Text);
    void Flush();
};

} // namespace gui
