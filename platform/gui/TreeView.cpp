#include "platform/gui/TreeView.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/ImageList.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVariant>
#include <functional>
#include <unordered_map>
#include <vector>

namespace gui {

namespace {
// The item's role that points back at its node.
constexpr int NodeRole = Qt::UserRole + 1;

TTreeNode* NodeOf(QTreeWidgetItem* item) {
    return item ? static_cast<TTreeNode*>(item->data(0, NodeRole).value<void*>()) : nullptr;
}
// Paints each node's picture from the view's image list before its text;
// the picture number is read from the node at paint time.
class NodePictureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    TCustomImageList* images = nullptr;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        auto* node = static_cast<TTreeNode*>(index.data(NodeRole).value<void*>());
        if (!images || !node) return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem textOption(option);
        const int pictureRoom = images->GetWidth() + 3;
        textOption.rect.setLeft(option.rect.left() + pictureRoom);
        QStyledItemDelegate::paint(painter, textOption, index);
        painter->save();
        TCanvas canvas(*painter);
        const int top = option.rect.top() + (option.rect.height() - images->GetHeight()) / 2;
        images->Draw(canvas, option.rect.left() + 1, top, node->ImageIndex);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!images) return size;
        return {size.width() + images->GetWidth() + 3,
                std::max(size.height(), images->GetHeight() + 2)};
    }
};

// Turns the list's context-menu events into one report with the screen
// point of the menu: a click selects the node under it first; the
// keyboard's menu key places the menu on the selected node.
class ContextMenuWatch : public QObject {
public:
    ContextMenuWatch(QTreeWidget& tree, std::function<void(QPoint)> report)
        : QObject(&tree), tree_(tree), report_(std::move(report)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) return false;
        auto* request = static_cast<QContextMenuEvent*>(event);
        QPoint at = request->globalPos();
        if (request->reason() == QContextMenuEvent::Mouse) {
            const QPoint inView = tree_.viewport()->mapFromGlobal(at);
            if (QTreeWidgetItem* clicked = tree_.itemAt(inView)) tree_.setCurrentItem(clicked);
        } else if (QTreeWidgetItem* current = tree_.currentItem()) {
            at = tree_.viewport()->mapToGlobal(tree_.visualItemRect(current).center());
        }
        report_(at);
        return true;
    }

private:
    QTreeWidget& tree_;
    std::function<void(QPoint)> report_;
};

} // namespace

struct TTreeView::Impl {
    QTreeWidget* tree = nullptr;
    NodePictureDelegate* pictures = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> nodes;
    // Items added while updating, in their final order, not yet in the tree.
    QList<QTreeWidgetItem*> pending;
    int updating = 0;
    // While updating, the texts already shown: a list refilled from a few
    // senders shares their converted texts instead of converting each one.
    std::unordered_map<std::string, QString> shownTexts;

    QString Shown(TTreeView& view, const std::string& text) {
        if (updating == 0) return QString::fromStdU16String(view.ToUnicode(text));
        auto [at, added] = shownTexts.try_emplace(text);
        if (added) at->second = QString::fromStdU16String(view.ToUnicode(text));
        return at->second;
    }
};

TTreeNode::TTreeNode(TTreeView& Owner, std::string Text)
    : owner_(Owner), text_(std::move(Text)), item_(new QTreeWidgetItem) {
    item_->setText(0, Owner.impl_->Shown(Owner, text_));
    item_->setData(0, NodeRole, QVariant::fromValue(static_cast<void*>(this)));
}

int32_t TTreeNode::Index() const {
    owner_.Flush();
    return owner_.impl_->tree->indexOfTopLevelItem(item_);
}

TTreeView::TTreeView() : TWinControl(NewWidget<QTreeWidget>(), true) {
    impl_ = std::make_unique<Impl>();
    impl_->tree = static_cast<QTreeWidget*>(Widget());
    impl_->tree->setHeaderHidden(true);
    impl_->tree->setRootIsDecorated(false);
    impl_->tree->setUniformRowHeights(true);
    impl_->tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    impl_->pictures = new NodePictureDelegate(impl_->tree);
    impl_->tree->setItemDelegate(impl_->pictures);
    QObject::connect(impl_->tree, &QTreeWidget::currentItemChanged,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                         if (OnChange) OnChange(*this, NodeOf(current));
                     });
    auto* menuWatch = new ContextMenuWatch(*impl_->tree, [this](QPoint at) {
        if (OnContextPopup) OnContextPopup(*this, TPoint{at.x(), at.y()});
    });
    impl_->tree->installEventFilter(menuWatch);
    impl_->tree->viewport()->installEventFilter(menuWatch);
}

TTreeView::~TTreeView() {
    // Nodes go without reports: the window is being destroyed.
    OnChange = nullptr;
    qDeleteAll(impl_->pending);
    impl_->tree->clear();
}

void TTreeView::Flush() {
    if (impl_->pending.isEmpty()) return;
    impl_->tree->addTopLevelItems(impl_->pending);
    impl_->pending.clear();
}

int32_t TTreeView::Count() const {
    return static_cast<int32_t>(impl_->nodes.size());
}

TTreeNode* TTreeView::Item(int32_t Index) const {
    const_cast<TTreeView*>(this)->Flush();
    return NodeOf(impl_->tree->topLevelItem(Index));
}

TTreeNode& TTreeView::Insert(int32_t Index, const std::string& Text) {
    impl_->nodes.push_back(std::unique_ptr<TTreeNode>(new TTreeNode(*this, Text)));
    TTreeNode& node = *impl_->nodes.back();
    if (impl_->updating > 0 && Index < 0) {
        impl_->pending.append(node.item_);
    } else {
        Flush();
        if (Index < 0)
            impl_->tree->addTopLevelItem(node.item_);
        else
            impl_->tree->insertTopLevelItem(Index, node.item_);
    }
    if (OnAddition) OnAddition(*this, node);
    return node;
}

TTreeNode& TTreeView::AddFirst(const std::string& Text) {
    return Insert(0, Text);
}

TTreeNode& TTreeView::Add(const std::string& Text) {
    return Insert(-1, Text);
}

void TTreeView::Delete(TTreeNode& Node) {
    if (OnDeletion) OnDeletion(*this, Node);
    Flush();
    QTreeWidgetItem* item = Node.item_;
    auto owned = std::find_if(impl_->nodes.begin(), impl_->nodes.end(),
                              [&](const auto& n) { return n.get() == &Node; });
    std::unique_ptr<TTreeNode> keep = std::move(*owned);
    impl_->nodes.erase(owned);
    delete item; // leaves the tree (a change of the current item is reported)
}

void TTreeView::Clear() {
    BeginUpdate();
    while (!impl_->nodes.empty())
        Delete(*impl_->nodes.back());
    EndUpdate();
}

TTreeNode* TTreeView::GetSelected() const {
    return NodeOf(impl_->tree->currentItem());
}

void TTreeView::SetSelected(TTreeNode* Node) {
    Flush();
    impl_->tree->setCurrentItem(Node ? Node->item_ : nullptr);
}

void TTreeView::BeginUpdate() {
    if (impl_->updating++ == 0) impl_->tree->setUpdatesEnabled(false);
}

void TTreeView::EndUpdate() {
    if (--impl_->updating > 0) return;
    impl_->shownTexts.clear();
    Flush();
    impl_->tree->setUpdatesEnabled(true);
}

TCustomImageList* TTreeView::GetImages() const {
    return impl_->pictures->images;
}

void TTreeView::SetImages(TCustomImageList* Value) {
    impl_->pictures->images = Value;
    // Row heights are cached with uniform rows: let them be measured again.
    impl_->tree->doItemsLayout();
    impl_->tree->viewport()->update();
}

} // namespace gui
