// A message's way through the loopback chat server: from the sender's
// write of a private message to the row stored, listed on top and shown in
// the receiving chat client (its window, tables and viewer as the program
// makes them), against a plain Qt client doing the same with Qt's own
// parts: reading the line from a QTcpSocket, the body from the XML with
// QXmlStreamReader, storing it in SQLite, listing it in a QListWidget and
// showing it as HTML in a QTextBrowser, the list and the viewer side by
// side in a shown main window of the client's size. Both bodies hold the
// same bold text, link and picture. A message counts as shown for both
// once it is listed and the window's repaint that paints it in the viewer
// is done. Each run sends 1,000 messages and reports the median and 90th
// percentile in milliseconds; with the argument 1 the rows reach the disk
// with each engine's own flushes, with 0 both skip them.
#include "app/ChatStartup.h"
#include "app/DataModule.h"
#include "app/FormChat.h"
#include "chat/connection/unitClientXMLServer.h"
#include "db/udbCreate.h"
#include "db/udbJournal.h"
#include "platform/gui/Application.h"
#include "platform/gui/Beep.h"
#include "platform/gui/Bitmap.h"
#include "platform/rtl/CodePage.h"
#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/view/RPLayoutRPData.h"
#include "richtext/xml/RPXMLLayoutPane.h"
#include "richtext/xml/RichPaneXML.h"
#include "tools/chatserver/ChatServer.h"

#include <QApplication>
#include <QByteArray>
#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <algorithm>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Messages = 1000;

// The sending user: a raw socket that logs in and enters the room.
class TSender {
public:
    explicit TSender(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        Send("<login nickName=\"sender\" domainName=\"chat\" domainPassword=\"\" sid=\"\"/>");
        Send("<roomLogin room=\"lobby\" password=\"\" sid=\"\"/>");
    }
    ~TSender() { ::close(fd_); }
    void Send(const std::string& request) {
        const std::string bytes = "<protocol>" + request + "</protocol>" + std::string("\0\r\n", 3);
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += size_t(n);
        }
        Drain();
    }

private:
    // The server's answers to the sender are not needed.
    void Drain() {
        char chunk[4096];
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && ::recv(fd_, chunk, sizeof chunk, 0) > 0) {
        }
    }
    int fd_ = -1;
};

std::unique_ptr<gui::TBitmap> Picture() {
    auto bitmap = std::make_unique<gui::TBitmap>(32, 20);
    bitmap->Canvas().Brush.Color = gui::clBlue;
    bitmap->Canvas().FillRect(gui::Bounds(0, 0, 32, 20));
    bitmap->Canvas().ReleasePainter();
    return bitmap;
}

// The client's body: bold text, a link and a picture as rich-text XML.
std::string ChatBody() {
    using namespace richtext;
    TRPStyle sheet;
    TRPLayoutRPData data(&sheet);
    TRPXMLLayoutPane pane(data);
    TRPOptions options = data.GetOptions();
    options.Include(rpoTagsArePChars);
    data.SetOptions(options);
    data.AddText(rtl::Utf8ToAnsi("Ahoj, tady je "), 0, 0);
    data.AddText(rtl::Utf8ToAnsi("tučné písmo"), 1, -1);
    data.AddText(" a ", 0, -1);
    data.AppendTextWithTag("odkaz", 4, -1, {0, "https://example.com/chat"});
    auto picture = TRPGraphicItemInfo::CreateWith(&data, Picture(), rpvaBaseline);
    picture->ParaNo = -1;
    data.AddItem("", std::move(picture));
    TRichPaneXML xml;
    xml.RichPane = &pane;
    RPXMLUseChatForm(xml, false);
    rtl::TMemoryStream stream;
    xml.SaveToStream(stream);
    return stream.DataString();
}

// The peer's body: the same message as HTML in an XML text.
std::string PeerBody() {
    rtl::TMemoryStream bmp;
    Picture()->SaveToStream(bmp);
    const QByteArray base64 = QByteArray::fromStdString(bmp.DataString()).toBase64();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html><![CDATA[<p>Ahoj, tady je "
           "<b>tučné písmo</b> a <a href=\"https://example.com/chat\">odkaz</a><img "
           "src=\"data:image/bmp;base64," +
           base64.toStdString() + "\"></p>]]></html>";
}

struct TTimes {
    std::vector<double> ms;
    void Report(benchmark::State& state) {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    }
};

// Runs the GUI thread's event loop until done() holds; false when it still
// does not after Patience (a message or answer that never comes fails the
// run). Between events the thread sleeps, as a client's does, so on one
// processor the server and the client's own threads get it at once.
constexpr auto Patience = std::chrono::seconds(30);
template <class Done> bool PumpUntil(Done done) {
    QTimer timeOut;
    timeOut.setSingleShot(true);
    timeOut.start(Patience);
    while (!done()) {
        if (!timeOut.isActive()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Notes whether the viewer was painted while the newest message was in:
// the repaint that shows it. Each side's message count says what is in.
class TViewerPaints : public QObject {
public:
    TViewerPaints(QWidget* viewer, std::function<int()> received)
        : viewer_(viewer), received_(std::move(received)) {
        qApp->installEventFilter(this);
    }
    ~TViewerPaints() override { qApp->removeEventFilter(this); }
    // True once a paint of the viewer came while Count messages were in.
    bool Shown(int count) const { return shown_ >= count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == viewer_ || viewer_->isAncestorOf(widget)) shown_ = received_();
        }
        return false;
    }

private:
    QWidget* viewer_;
    std::function<int()> received_;
    int shown_ = 0;
};

// Sends Messages private messages to Receiver and waits for each until it
// is in (received() counts it) and the viewer's repaint that shows it is
// done; a message that never arrives or is never shown ends the benchmark.
void Measure(benchmark::State& state, TSender& sender, const std::string& receiver,
             const std::string& body, QWidget* viewer, const std::function<int()>& received,
             TTimes& times) {
    const std::string request = chat::TclientXMLServer::UserMsgRequest(receiver, body, "");
    const int before = received();
    TViewerPaints paints(viewer, [&] { return received() - before; });
    for (int i = 0; i < Messages; ++i) {
        const auto start = Clock::now();
        sender.Send(request);
        if (!PumpUntil([&] { return received() - before == i + 1 && paints.Shown(i + 1); })) {
            state.SkipWithError("a message was not shown");
            return;
        }
        times.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    times.Report(state);
}

struct TFolder {
    std::string path =
        std::filesystem::temp_directory_path() / ("qvchat-roundtrip-" + std::to_string(getpid()));
    TFolder() { std::filesystem::create_directories(path); }
    ~TFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

void BM_ChatClientRoundTrip(benchmark::State& state) {
    gui::EnsureWidgetApplication();
    TFolder folder;
    chatserver::TChatServer server(chatserver::TChatServerOptions{});
    const uint16_t port = server.Start();
    const std::string file = folder.path + "/data.udb";
    udb::CreateChatDatabase(file);
    {
        chatapp::TDataModule1 data(file);
        udb::TUdbTable& config = data.tableConfiguration;
        config.Edit();
        config.FieldByName("host")->SetAsString("127.0.0.1");
        config.FieldByName("port")->SetAsString(std::to_string(port));
        config.FieldByName("nickName")->SetAsString("receiver");
        config.FieldByName("domainName")->SetAsString("chat");
        config.FieldByName("roomName")->SetAsString("lobby");
        config.Post();
    }
    gui::SetBeepHandler([](uint32_t) {});
    udb::TRollbackJournal::SetFlushing(state.range(0) != 0);
    chatapp::TChatModules modules(file);
    chatapp::TformChat& form = *modules.Form;
    form.btnConnect->Click();
    if (!PumpUntil([&] { return form.cbClient->Items().GetCount() >= 2; }))
        state.SkipWithError("the client did not enter the room");
    TSender sender(port);
    const std::string body = ChatBody();
    for (auto _ : state) {
        TTimes times;
        Measure(
            state, sender, "receiver", body, form.rpeMessage->Widget(),
            [&] { return int(form.TreeView1->Count()); }, times);
    }
    udb::TRollbackJournal::SetFlushing(true);
    gui::SetBeepHandler(nullptr);
}

// The plain Qt client: logs in, then handles every message line.
class TQtPeer {
public:
    TQtPeer(uint16_t port, const std::string& databaseFile, bool flush) {
        sqlite3_open(databaseFile.c_str(), &db_);
        if (!flush) sqlite3_exec(db_, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(db_,
                     "CREATE TABLE message (id INTEGER PRIMARY KEY, messageKey TEXT, nickName "
                     "TEXT, deliver REAL, content BLOB); CREATE INDEX index1 ON "
                     "message(messageKey); CREATE INDEX index2 ON message(deliver DESC); "
                     "CREATE TABLE users (nickName TEXT PRIMARY KEY, icon INTEGER);",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "INSERT INTO message VALUES (NULL, ?, ?, ?, ?)", -1, &insert_,
                           nullptr);
        sqlite3_prepare_v2(db_, "SELECT icon FROM users WHERE nickName = ?", -1, &icon_, nullptr);
        ShowWindow();
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { Read(); });
        socket_.connectToHost("127.0.0.1", port);
        socket_.waitForConnected();
        Write("<login nickName=\"qtpeer\" domainName=\"chat\" domainPassword=\"\" sid=\"\"/>");
        Write("<roomLogin room=\"lobby\" password=\"\" sid=\"\"/>");
    }

    ~TQtPeer() {
        sqlite3_finalize(insert_);
        sqlite3_finalize(icon_);
        sqlite3_close(db_);
    }
    int Received = 0;
    // In the room: a message to a user the server does not know yet is
    // dropped, so nobody writes to the peer before.
    bool Entered() const { return entered_; }
    QWidget* Viewer() { return viewer_; }

private:
    // The chat client's window at its first size: the list beside the
    // editor over the viewer with the line under it (the viewer as large
    // as the client's), the count in the status bar.
    void ShowWindow() {
        auto* splitter = new QSplitter(Qt::Horizontal);
        list_ = new QListWidget;
        // One line per sender, as the client's rows: a Qt client with a
        // long list says so, or the list measures every row on each insert.
        list_->setUniformItemSizes(true);
        splitter->addWidget(list_);
        auto* right = new QSplitter(Qt::Vertical);
        right->addWidget(new QTextEdit);
        auto* lower = new QWidget;
        auto* column = new QVBoxLayout(lower);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        viewer_ = new QTextBrowser;
        line_ = new QLabel;
        line_->setFixedHeight(20);
        column->addWidget(viewer_);
        column->addWidget(line_);
        right->addWidget(lower);
        splitter->addWidget(right);
        window_.setCentralWidget(splitter);
        count_ = new QLabel;
        window_.statusBar()->addWidget(count_);
        for (const QColor colour : {Qt::yellow, Qt::green, Qt::cyan}) {
            QPixmap face(16, 16);
            face.fill(Qt::transparent);
            QPainter painter(&face);
            painter.setBrush(colour);
            painter.drawEllipse(1, 1, 14, 14);
            painter.end();
            pictures_.emplace_back(face);
        }
        window_.resize(807, 504);
        splitter->setSizes({150, 653});
        right->setSizes({right->height() - 170, 170});
        BringToFront();
    }
    // As the client does for every message: shown and in front, asking the
    // window system only when it is not the active window already.
    void BringToFront() {
        if (window_.isVisible() && QApplication::activeWindow() == &window_) return;
        window_.show();
        window_.raise();
        window_.activateWindow();
    }
    void Write(const std::string& request) {
        socket_.write(QByteArray::fromStdString("<protocol>" + request + "</protocol>") +
                      QByteArray("\0\r\n", 3));
    }
    // The server ends each message with a NUL alone.
    void Read() {
        pending_ += socket_.readAll();
        int end;
        while ((end = pending_.indexOf('\0')) >= 0) {
            Handle(pending_.left(end));
            pending_.remove(0, end + 1);
        }
    }
    void Handle(const QByteArray& line) {
        QXmlStreamReader reader(line);
        QString from, data;
        bool message = false;
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement()) continue;
            if (reader.name() == QLatin1String("received")) {
                message = reader.attributes().value("action") == QLatin1String("userMsg");
                from = reader.attributes().value("sentFrom").toString();
            } else if (reader.name() == QLatin1String("data")) {
                data = reader.readElementText();
            }
        }
        if (line.contains("action=\"roomLogin\"")) entered_ = true;
        if (!message) return;
        QXmlStreamReader body(data);
        QString html;
        while (!body.atEnd())
            if (body.readNext() == QXmlStreamReader::Characters) html += body.text();
        const QByteArray utf8 = data.toUtf8(), nick = from.toUtf8();
        const QDateTime now = QDateTime::currentDateTime();
        // The sender's picture from its profile row, the first without one.
        sqlite3_bind_text(icon_, 1, nick.constData(), -1, SQLITE_TRANSIENT);
        const int icon = sqlite3_step(icon_) == SQLITE_ROW ? sqlite3_column_int(icon_, 0) : 0;
        sqlite3_reset(icon_);
        const QByteArray key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
        sqlite3_bind_text(insert_, 1, key.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert_, 2, nick.constData(), -1, SQLITE_TRANSIENT);
        // The day number of the client's tables: days since 30 December 1899.
        sqlite3_bind_double(insert_, 3, 25569.0 + double(now.toMSecsSinceEpoch()) / 86400000.0);
        sqlite3_bind_blob(insert_, 4, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert_);
        sqlite3_reset(insert_);
        list_->insertItem(0, new QListWidgetItem(pictures_[std::clamp<size_t>(icon, 0, 2)], from));
        count_->setText(QString(" Počet zpráv: %1").arg(list_->count()));
        list_->setCurrentRow(0);
        viewer_->setHtml(html);
        line_->setText(
            QString(" Zpráva od:  %1         Datum a čas doručení: %2").arg(from, now.toString()));
        BringToFront();
        ++Received;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* icon_ = nullptr;
    QTcpSocket socket_;
    QByteArray pending_;
    bool entered_ = false;
    QMainWindow window_;
    QListWidget* list_ = nullptr;
    QTextBrowser* viewer_ = nullptr;
    QLabel* line_ = nullptr;
    QLabel* count_ = nullptr;
    // The senders' 16 x 16 pictures, as the client's list has them.
    std::vector<QIcon> pictures_;
};

void BM_QtPeerRoundTrip(benchmark::State& state) {
    gui::EnsureWidgetApplication();
    TFolder folder;
    chatserver::TChatServer server(chatserver::TChatServerOptions{});
    const uint16_t port = server.Start();
    TQtPeer peer(port, folder.path + "/messages.sqlite", state.range(0) != 0);
    if (!PumpUntil([&] { return peer.Entered(); }))
        state.SkipWithError("the peer did not enter the room");
    TSender sender(port);
    const std::string body = PeerBody();
    for (auto _ : state) {
        TTimes times;
        Measure(
            state, sender, "qtpeer", body, peer.Viewer(), [&] { return peer.Received; }, times);
    }
}

BENCHMARK(BM_QtPeerRoundTrip)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatClientRoundTrip)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
