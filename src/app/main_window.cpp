#include "app/main_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QUrl>
#include <QMimeData>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>

#include "app/about_form.h"
#include "program/qt_text.h"
#include "settings/settings.h"
#include "view/target_size.h"
#include "base/paths.h"

namespace kadrix {
namespace {

// The path of a local file's URL as the bytes that name the file. They come from
// the URL's percent-encoding: a name that is not UTF-8 (caf%E9.jpg) would lose
// its bytes to U+FFFD on the way through QString. A host is kept the way
// QUrl::toLocalFile keeps it.
std::string LocalPathBytes(const QUrl& url) {
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!url.host().isEmpty()) path.prepend("//" + url.host(QUrl::FullyEncoded).toLatin1());
    return path.toStdString();
}

// Status bar and panels as the window lays them out.
constexpr int kStatusBarHeight = 19;
constexpr int kPanel0Width = 150;
constexpr int kPanel1DesignWidth = 460;
constexpr int kPanel2Width = 50;

// The menu, depth first in menu order; a title opens the entries that follow it
// up to the next title of the same depth.
struct MenuEntry {
    Component item;
    int depth;  // 0: a title on the menu bar; 1: an entry; 2: an entry of a submenu
};

constexpr MenuEntry kMenu[] = {
    {Component::N4, 0},
    {Component::N5, 1}, {Component::N20, 1}, {Component::N6, 1}, {Component::N8, 1}, {Component::N13, 1},
    {Component::N14, 1}, {Component::NextFile1, 1}, {Component::PreviousFile1, 1}, {Component::N22, 1},
    {Component::Esc1, 1},
    {Component::N1, 0},
    {Component::N128x128, 1}, {Component::N120x160, 1}, {Component::N132x176, 1}, {Component::N176x208, 1},
    {Component::N176x220, 1}, {Component::N240x320, 1}, {Component::N2, 1}, {Component::N21, 1},
    {Component::OwnSizeItem, 1},
    {Component::N3, 0},
    {Component::N7, 1}, {Component::Rotateimage1, 1}, {Component::Left1, 2}, {Component::Right1, 2},
    {Component::N15, 1}, {Component::N19, 1}, {Component::N9, 1}, {Component::SizeLimit1, 1},
    {Component::N10, 0},
    {Component::N11, 1}, {Component::N18, 1}, {Component::N16, 1}, {Component::Homepage1, 1}, {Component::N17, 1},
    {Component::N12, 1},
};


}  // namespace

void TForm1::paintView(Picture& canvas, Pixel background, const ClientRect& area) {
    guarded([&] { app_->FormPaint(canvas, background, area); });
}

void TForm1::viewMouseDown(std::int32_t x, std::int32_t y) {
    guarded([&] { app_->FormMouseDown(x, y); });
}

void TForm1::viewMouseMove(ShiftState shift, std::int32_t x, std::int32_t y) {
    guarded([&] { app_->FormMouseMove(shift, x, y); });
}

void TForm1::viewMouseUp() {
    guarded([&] { app_->FormMouseUp(); });
}

TForm1::TForm1(const std::vector<std::string>& args, const SettingsPlace& settings, DesktopHooks hooks)
    : shell_(*this) {
    setObjectName("TForm1");
    shell_.hooks = std::move(hooks);
    app_ = std::make_unique<App>(shell_, ProgramFolder());
    // The design size, an outer size like the stored placement that replaces it in FormCreate.
    shell_.setWindowWidth(623);
    shell_.setWindowHeight(480);
    setWindowIcon(QIcon(":/icons/kadrix.png"));
    setAcceptDrops(true);
    view_ = new ViewWidget(this, *this);
    setCentralWidget(view_);
    view_->setFocus();
    buildMenu();
    buildStatusBar();
    connectHandlers();
    guardedCommand([&] { app_->FormCreate(args, settings); });
}

TForm1::~TForm1() = default;

void TForm1::autoSaveToggled(bool checked) {
    guarded([&] { app_->CheckBox1Click(checked); });
}

void TForm1::autoFileNameEdited(const std::string& text) {
    guarded([&] { app_->Edit4Change(text); });
}

void TForm1::resetCounterClicked() {
    guarded([&] { app_->Button3Click(); });
}

std::string TForm1::settingsOk(const std::string& scale, const std::string& step, const std::string& quality) {
    std::string shown = quality;
    guarded([&] { shown = app_->SettingsDialogOk(scale, step, quality); });
    return shown;
}

QAction* TForm1::action(Component item) const {
    const auto it = actions_.find(item);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* TForm1::menu(Component item) const {
    const auto it = menus_.find(item);
    return it == menus_.end() ? nullptr : it->second;
}

void TForm1::buildMenu() {
    QMenu* top = nullptr;
    QMenu* sub = nullptr;
    for (const MenuEntry& e : kMenu) {
        const ComponentInfo& info = InfoOf(e.item);
        const QString caption = Text(info.caption);
        if (e.depth == 0) {
            top = menuBar()->addMenu(caption);
            top->setObjectName(Text(info.name));
            menus_[e.item] = top;
            actions_[e.item] = top->menuAction();
            top->menuAction()->setObjectName(Text(info.name));
            sub = nullptr;
            continue;
        }
        QMenu* parent = e.depth == 2 ? sub : top;
        QAction* a = nullptr;
        if (info.caption == "-") {
            a = parent->addSeparator();
        } else if (e.item == Component::Rotateimage1) {
            sub = parent->addMenu(caption);
            sub->setObjectName(Text(info.name));
            menus_[e.item] = sub;
            a = sub->menuAction();
        } else {
            a = parent->addAction(caption);
        }
        a->setObjectName(Text(info.name));
        actions_[e.item] = a;
    }
    for (Component c : kSizeEntries) actions_[c]->setCheckable(true);
}

// Core owns the check marks, which only the Size entries carry; the menu shows
// them as core last set them.
void TForm1::mirrorCheckMarks() {
    for (Component c : kSizeEntries) actions_[c]->setChecked(IsItemChecked(app_->state(), c));
}

void TForm1::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setFixedHeight(kStatusBarHeight);
    // The zoom buttons sit at fixed places just after panel 1's text, so the bar
    // keeps the small 11-pixel face that text was laid out for.
    QFont small = bar->font();
    small.setPixelSize(11);
    bar->setFont(small);
    bar->setStyleSheet("QStatusBar::item { border: none; }");
    const int widths[3] = {kPanel0Width, kPanel1DesignWidth, kPanel2Width};
    const char* texts[3] = {"Current size 240 x 320", "Scale 100%", ""};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromLatin1(texts[i]), bar);
        label->setObjectName(QString("Panel%1").arg(i));
        // A screen reader reads a label's accessible name, which is its text.
        label->setAccessibleDescription(QString("Status panel %1").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setIndent(2);
        label->setFont(small);
        label->resize(widths[i], kStatusBarHeight);
        panels_[std::size_t(i)] = label;
    }
    layOutPanels();

    // The two zoom buttons sit inside the status bar, on panel 1 after its text.
    auto makeButton = [&](const char* name, const char* icon, const char* tip, int left) {
        auto* b = new QToolButton(bar);
        b->setObjectName(name);
        b->setIcon(QIcon(QString::fromLatin1(icon)));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(16, 16);
        b->setAutoRaise(true);
        b->setStyleSheet("QToolButton { border: none; padding: 0px; }");
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(QString::fromLatin1(tip));
        b->setAccessibleName(QString::fromLatin1(tip));
        b->move(left, 2);
        b->raise();
        return b;
    };
    image1_ = makeButton("Image1", ":/icons/adjust.png", "Adjust size", 220);
    image2_ = makeButton("Image2", ":/icons/truesize.png", "True size", 240);
}

// The panels lie side by side from the bar's left edge, each as wide as set, so
// the zoom buttons' fixed places fall just after panel 1's text.
void TForm1::layOutPanels() {
    int left = 0;
    for (QLabel* panel : panels_) {
        panel->setGeometry(left, 0, panel->width(), kStatusBarHeight);
        left += panel->width();
    }
    if (image1_ != nullptr) image1_->raise();
    if (image2_ != nullptr) image2_->raise();
}

void TForm1::connectHandlers() {
    auto on = [&](Component item, auto handler) {
        connect(action(item), &QAction::triggered, this, [this, handler] { guardedCommand([&] { handler(*app_); }); });
    };
    connect(menu(Component::N4), &QMenu::aboutToShow, this, [this] { guarded([&] { app_->N4Click(); }); });
    connect(menu(Component::N3), &QMenu::aboutToShow, this, [this] { guarded([&] { app_->N3Click(); }); });
    on(Component::N5, [](App& a) { a.N5Click(); });
    on(Component::NextFile1, [](App& a) { a.NextFile1Click(); });
    on(Component::PreviousFile1, [](App& a) { a.PreviousFile1Click(); });
    on(Component::N15, [](App& a) { a.N15Click(); });
    on(Component::N6, [](App& a) { a.N6Click(); });
    on(Component::N20, [](App& a) { a.N20Click(); });
    on(Component::N13, [](App& a) { a.N13Click(); });
    on(Component::Left1, [](App& a) { a.Left1Click(); });
    on(Component::Right1, [](App& a) { a.Right1Click(); });
    connect(image1_, &QToolButton::clicked, this, [this] { guarded([&] { app_->Image1Click(); }); });
    connect(image2_, &QToolButton::clicked, this, [this] { guarded([&] { app_->Image2Click(); }); });
    on(Component::Esc1, [](App& a) { a.Esc1Click(); });
    on(Component::N11, [](App& a) { a.N11Click(); });
    on(Component::Homepage1, [](App& a) { a.Homepage1Click(); });
    on(Component::N12, [](App& a) { a.N12Click(); });
    // A Size entry is checked by its handler when it succeeds, never by the click:
    // core's marks are put back at once, before a handler opens a dialog, and
    // again by the guard when the handler returns.
    for (Component c : kSizeEntries)
        connect(action(c), &QAction::triggered, this, [this] { mirrorCheckMarks(); });
    for (const SizePreset& p : kSizePresets) on(p.entry, [c = p.entry](App& a) { a.SizePresetClick(c); });
    on(Component::N21, [](App& a) { a.N21Click(); });
    on(Component::OwnSizeItem, [](App& a) { a.OwnSizeItemClick(); });
    on(Component::N7, [](App& a) { a.N7Click(); });
    on(Component::N9, [](App& a) { a.N9Click(); });
    on(Component::N16, [](App& a) { a.N16Click(); });
    on(Component::SizeLimit1, [](App& a) { a.SizeLimitClick(); });
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    guarded([&] { app_->FormResize(); });
    layOutPanels();
    shell_.windowMayBeFramed();
}

// A window manager frames the window after it first shows, and moves it into the
// frame: either event may be the first to know the frame's size.
void TForm1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    shell_.windowMayBeFramed();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    shell_.windowMayBeFramed();
}

// The wheel zooms wherever the pointer is over the window: the view, the menu bar
// and the status bar pass it on to here. With Alt held, Qt on X reports the
// wheel sideways, so the other axis counts when the vertical one is still.
void TForm1::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    guarded([&] { app_->FormMouseWheel(delta); });
    event->accept();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    Key key = Key::Other;
    switch (event->key()) {
        case Qt::Key_Left: key = Key::Left; break;
        case Qt::Key_Up: key = Key::Up; break;
        case Qt::Key_Right: key = Key::Right; break;
        case Qt::Key_Down: key = Key::Down; break;
        // Only the keypad's plus and minus zoom; the main keyboard's do nothing.
        case Qt::Key_Plus:
            if (event->modifiers().testFlag(Qt::KeypadModifier)) key = Key::KeypadPlus;
            break;
        case Qt::Key_Minus:
            if (event->modifiers().testFlag(Qt::KeypadModifier)) key = Key::KeypadMinus;
            break;
        default: break;
    }
    if (key == Key::Other) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    guarded([&] { app_->FormKeyDown(key); });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// The first local file of a drop is opened; its extension is tested by the open.
void TForm1::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        event->acceptProposedAction();
        const std::string path = LocalPathBytes(url);
        guarded([&] { app_->OpenImage(path); });
        return;
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    guarded([&] { app_->FormClose(); });
    event->accept();
}

}  // namespace kadrix
