#include "platform/gui/TreeView.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/QtScrollBar.h"

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPaintEngine>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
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

    // The view measures its first row on every layout, that is on every
    // addition: a text measured before in the same font keeps its size.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        for (const Measured& m : measured_)
            if (m.text == text && m.font == option.font && m.decoration == option.decorationSize)
                return Framed(m.size);
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (measured_.size() >= 32) measured_.erase(measured_.begin());
        measured_.push_back({text, option.font, option.decorationSize, size});
        return Framed(size);
    }
    // The style or the pictures changed: every text is measured again.
    void Forget() { measured_.clear(); }

private:
    struct Measured {
        QString text;
        QFont font;
        QSize decoration;
        QSize size;
    };
    mutable std::vector<Measured> measured_;

    // Room for the picture beside the text.
    QSize Framed(QSize size) const {
        if (!images) return size;
        return {size.width() + images->GetWidth() + 3,
                std::max(size.height(), images->GetHeight() + 2)};
    }
};

// The list's widget. A row's pixels, as first painted on the window, are
// kept by what the row shows (text, picture, state and size) and copied
// after that: a node added on top moves every row down, and the moved rows
// are copied instead of laid out and drawn again. A row is drawn directly,
// and not kept, where its look may hang on more than that: the mouse over
// the list, colours alternating by row, a background that is not one
// colour, a device that is not a picture in memory, or a screen whose
// pixels do not fall on whole device pixels.
class NodeTree : public QTreeView {
public:
    NodePictureDelegate* pictures = nullptr;

    NodeTree() {
        setVerticalScrollBar(new LazyScrollBar(Qt::Vertical));
        setHorizontalScrollBar(new LazyScrollBar(Qt::Horizontal));
    }

    // Rows are drawn and measured afresh from now on.
    void Forget() {
        rows_.clear();
        if (pictures) pictures->Forget();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paintSerial_;
        paintRegion_ = event->region();
        QTreeView::paintEvent(event);
        // The rows of this paint stay, with room for as many again.
        const size_t keep = std::max<size_t>(16, 2 * rowsPainted_);
        rowsPainted_ = 0;
        if (rows_.size() <= keep) return;
        std::erase_if(rows_, [&](const auto& row) { return row.second.used != paintSerial_; });
    }

    void changeEvent(QEvent* event) override {
        // Font, palette, style and direction reach every row's picture and
        // every text's size.
        Forget();
        QTreeView::changeEvent(event);
    }

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override {
        ++rowsPainted_;
        RowKey key;
        QImage* target = nullptr;
        if (!Keyable(*painter, index, key, target))
            return QTreeView::drawRow(painter, option, index);
        key.State = uint32_t(option.state);
        const QRect area(0, option.rect.top(), viewport()->width(), option.rect.height());
        key.Width = area.width();
        key.Height = area.height();
        if (const auto kept = rows_.find(key); kept != rows_.end()) {
            kept->second.used = paintSerial_;
            painter->drawImage(area.topLeft(), kept->second.picture);
            return;
        }
        QTreeView::drawRow(painter, option, index);
        // The row's pixels are kept as the window's picture now holds them
        // (the platform's text smoothing on a window differs from that on
        // an image), when this paint covered the whole row.
        const QRect pixels = painter->deviceTransform().mapRect(area);
        if (!(QRegion(area) - paintRegion_).isEmpty() ||
            (painter->hasClipping() && !(QRegion(area) - painter->clipRegion()).isEmpty()) ||
            !target->rect().contains(pixels))
            return;
        QImage picture = target->copy(pixels);
        picture.setDevicePixelRatio(target->devicePixelRatio());
        rows_.emplace(std::move(key), Row{std::move(picture), paintSerial_});
    }

private:
    // All a row's picture is made of besides the view's font, palette and
    // style, whose changes empty the store.
    struct RowKey {
        // The pixels painted on (a window's picture may be wrapped anew for
        // every paint).
        const void* Device = nullptr;
        std::string Text;
        int32_t Picture = 0;
        const TCustomImageList* Images = nullptr;
        uint32_t ImagesRevision = 0;
        uint32_t State = 0;
        bool Selected = false;
        bool Current = false;
        QRgb Background = 0;
        int Width = 0;
        int Height = 0;
        int SectionLeft = 0;
        int SectionWidth = 0;
        bool operator==(const RowKey&) const = default;
    };
    struct RowKeyHash {
        size_t operator()(const RowKey& k) const {
            size_t h = std::hash<std::string>()(k.Text) ^ std::hash<const void*>()(k.Device);
            for (uint64_t v : {uint64_t(k.Picture), uint64_t(k.ImagesRevision), uint64_t(k.State),
                               uint64_t(k.Width), uint64_t(k.Height), uint64_t(k.Background),
                               uint64_t(k.SectionLeft), uint64_t(k.SectionWidth),
                               uint64_t(k.Selected) << 1 | uint64_t(k.Current)})
                h = h * 1099511628211u ^ v;
            return h;
        }
    };
    struct Row {
        QImage picture;
        uint64_t used = 0;
    };

    // Fills what makes the row's key besides the option's state and size,
    // and the picture painted on (whose pixels are kept: the window's);
    // false where the row must be drawn directly.
    bool Keyable(QPainter& painter, const QModelIndex& index, RowKey& key, QImage*& target) const {
        QPaintDevice* device =
            painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image) return false;
        target = static_cast<QImage*>(device);
        // Logical pixels are whole device pixels, so rows copy exactly.
        const qreal ratio = target->devicePixelRatio();
        const QTransform toDevice = painter.deviceTransform();
        if (ratio != std::round(ratio) || !painter.transform().isIdentity() ||
            toDevice.type() > QTransform::TxScale || toDevice.m11() != ratio ||
            toDevice.m22() != ratio)
            return false;
        if (viewport()->underMouse() || alternatingRowColors() || allColumnsShowFocus() ||
            header()->count() != 1)
            return false;
        const QBrush background = viewport()->palette().brush(viewport()->backgroundRole());
        if (background.style() != Qt::SolidPattern) return false;
        const TTreeNode* node = NodeAt(index);
        if (!node) return false;
        key.Device = target->constBits();
        key.Text = node->GetText();
        key.Picture = node->ImageIndex;
        key.Images = pictures ? pictures->images : nullptr;
        key.ImagesRevision = key.Images ? key.Images->Revision() : 0;
        key.Selected = selectionModel()->isSelected(index);
        key.Current = hasFocus() && currentIndex() == index;
        key.Background = background.color().rgba();
        key.SectionLeft = header()->sectionViewportPosition(0);
        key.SectionWidth = header()->sectionSize(0);
        return true;
    }

    mutable std::unordered_map<RowKey, Row, RowKeyHash> rows_;
    // The part of the list the paint under way covers.
    QRegion paintRegion_;
    mutable size_t rowsPainted_ = 0;
    uint64_t paintSerial_ = 0;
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

TTreeView::TTreeView() : TWinControl(NewWidget<NodeTree>(), true) {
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
    static_cast<NodeTree*>(impl_->tree)->pictures = impl_->pictures;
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
    static_cast<NodeTree*>(impl_->tree)->Forget();
    // Row heights are cached with uniform rows: let them be measured again.
    impl_->tree->doItemsLayout();
    impl_->tree->viewport()->update();
}

} // namespace gui
