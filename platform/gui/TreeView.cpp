#include "platform/gui/TreeView.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/ImageList.h"

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <vector>

namespace gui {

namespace {
// The row's role that points at its node.
constexpr int NodeRole = Qt::UserRole + 1;

TTreeNode* NodeAt(const QModelIndex& index) {
    return index.isValid() ? static_cast<TTreeNode*>(index.data(NodeRole).value<void*>()) : nullptr;
}

// The rows are the view's nodes; a row's data is asked for only when Qt
// shows or measures it, which is when an unread node is read.
class NodeModel : public QAbstractListModel {
public:
    NodeModel(TTreeView& view, QObject* parent) : QAbstractListModel(parent), view_(view) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : view_.Count();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != NodeRole) return {};
        TTreeNode* node = view_.Item(index.row());
        if (!node) return {};
        if (role == NodeRole) return QVariant::fromValue(static_cast<void*>(node));
        return QString::fromStdU16String(view_.ToUnicode(node->GetText()));
    }
    // The protected signals of row changes, for the view's edits.
    using QAbstractListModel::beginInsertRows;
    using QAbstractListModel::beginRemoveRows;
    using QAbstractListModel::endInsertRows;
    using QAbstractListModel::endRemoveRows;

private:
    TTreeView& view_;
};

// Paints each node's picture from the view's image list before its text;
// the picture number is read from the node at paint time.
class NodePictureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    TCustomImageList* images = nullptr;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        TTreeNode* node = NodeAt(index);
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
    ContextMenuWatch(QTreeView& tree, std::function<void(QPoint)> report)
        : QObject(&tree), tree_(tree), report_(std::move(report)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) return false;
        auto* request = static_cast<QContextMenuEvent*>(event);
        QPoint at = request->globalPos();
        if (request->reason() == QContextMenuEvent::Mouse) {
            const QModelIndex clicked = tree_.indexAt(tree_.viewport()->mapFromGlobal(at));
            if (clicked.isValid()) tree_.setCurrentIndex(clicked);
        } else if (const QModelIndex current = tree_.currentIndex(); current.isValid()) {
            at = tree_.viewport()->mapToGlobal(tree_.visualRect(current).center());
        }
        report_(at);
        return true;
    }

private:
    QTreeView& tree_;
    std::function<void(QPoint)> report_;
};

} // namespace

struct TTreeView::Impl {
    QTreeView* tree = nullptr;
    NodeModel* model = nullptr;
    NodePictureDelegate* pictures = nullptr;
    // In their order; null for a node not read yet.
    std::vector<std::unique_ptr<TTreeNode>> nodes;
    int updating = 0;

    int32_t PositionOf(const TTreeNode& node) const {
        const auto at = std::find_if(nodes.begin(), nodes.end(),
                                     [&](const auto& n) { return n.get() == &node; });
        return at == nodes.end() ? -1 : static_cast<int32_t>(at - nodes.begin());
    }
};

TTreeNode::TTreeNode(TTreeView& Owner, std::string Text) : owner_(Owner), text_(std::move(Text)) {}

int32_t TTreeNode::Index() const {
    return owner_.impl_->PositionOf(*this);
}

TTreeView::TTreeView() : TWinControl(NewWidget<QTreeView>(), true) {
    impl_ = std::make_unique<Impl>();
    impl_->tree = static_cast<QTreeView*>(Widget());
    impl_->tree->setHeaderHidden(true);
    impl_->tree->setRootIsDecorated(false);
    impl_->tree->setUniformRowHeights(true);
    impl_->tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    impl_->model = new NodeModel(*this, impl_->tree);
    impl_->tree->setModel(impl_->model);
    impl_->pictures = new NodePictureDelegate(impl_->tree);
    impl_->tree->setItemDelegate(impl_->pictures);
    QObject::connect(impl_->tree->selectionModel(), &QItemSelectionModel::currentChanged,
                     [this](const QModelIndex& current, const QModelIndex&) {
                         if (OnChange) OnChange(*this, NodeAt(current));
                     });
    auto* menuWatch = new ContextMenuWatch(*impl_->tree, [this](QPoint at) {
        if (OnContextPopup) OnContextPopup(*this, TPoint{at.x(), at.y()});
    });
    impl_->tree->installEventFilter(menuWatch);
    impl_->tree->viewport()->installEventFilter(menuWatch);
}

TTreeView::~TTreeView() {
    // Nodes go without reports, and none is read any more: the window is
    // being destroyed.
    OnChange = nullptr;
    OnReadNode = nullptr;
    impl_->tree->setModel(nullptr);
    delete impl_->model;
}

int32_t TTreeView::Count() const {
    return static_cast<int32_t>(impl_->nodes.size());
}

TTreeNode* TTreeView::Item(int32_t Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    std::unique_ptr<TTreeNode>& slot = impl_->nodes[static_cast<size_t>(Index)];
    if (!slot) {
        auto* self = const_cast<TTreeView*>(this);
        slot.reset(new TTreeNode(*self, {}));
        if (OnReadNode) OnReadNode(*self, *slot, Index);
    }
    return slot.get();
}

TTreeNode* TTreeView::ReadItem(int32_t Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return impl_->nodes[static_cast<size_t>(Index)].get();
}

TTreeNode& TTreeView::Insert(int32_t Index, const std::string& Text) {
    const int32_t at = Index < 0 ? Count() : std::min(Index, Count());
    impl_->model->beginInsertRows({}, at, at);
    auto placed = impl_->nodes.insert(impl_->nodes.begin() + at,
                                      std::unique_ptr<TTreeNode>(new TTreeNode(*this, Text)));
    TTreeNode& node = **placed;
    impl_->model->endInsertRows();
    if (OnAddition) OnAddition(*this, node);
    return node;
}

TTreeNode& TTreeView::AddFirst(const std::string& Text) {
    return Insert(0, Text);
}

TTreeNode& TTreeView::Add(const std::string& Text) {
    return Insert(-1, Text);
}

void TTreeView::AddUnread(int32_t Count) {
    if (Count <= 0) return;
    const int32_t first = this->Count();
    impl_->model->beginInsertRows({}, first, first + Count - 1);
    impl_->nodes.resize(impl_->nodes.size() + static_cast<size_t>(Count));
    impl_->model->endInsertRows();
}

void TTreeView::Delete(TTreeNode& Node) {
    // The view may move its current row to a neighbour while the node
    // leaves: the neighbours are read first, while the positions the
    // reader sees still hold (the deletion's handler may take the node's
    // source away).
    if (const int32_t at = impl_->PositionOf(Node); at >= 0) {
        Item(at - 1);
        Item(at + 1);
    }
    if (OnDeletion) OnDeletion(*this, Node);
    const int32_t at = impl_->PositionOf(Node);
    if (at < 0) return;
    // The node stays in place while the view moves its current row away
    // (a change it may report), and is freed once it has left.
    impl_->model->beginRemoveRows({}, at, at);
    std::unique_ptr<TTreeNode> keep = std::move(impl_->nodes[static_cast<size_t>(at)]);
    impl_->nodes.erase(impl_->nodes.begin() + at);
    impl_->model->endRemoveRows();
}

void TTreeView::Clear() {
    BeginUpdate();
    while (Count() > 0)
        Delete(*Item(Count() - 1));
    EndUpdate();
}

TTreeNode* TTreeView::GetSelected() const {
    return NodeAt(impl_->tree->currentIndex());
}

void TTreeView::SetSelected(TTreeNode* Node) {
    const int32_t at = Node ? impl_->PositionOf(*Node) : -1;
    impl_->tree->setCurrentIndex(at < 0 ? QModelIndex() : impl_->model->index(at));
}

void TTreeView::BeginUpdate() {
    if (impl_->updating++ == 0) impl_->tree->setUpdatesEnabled(false);
}

void TTreeView::EndUpdate() {
    if (--impl_->updating > 0) return;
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
