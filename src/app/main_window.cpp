#include "app/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QUrl>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include "app/about_box.h"
#include "base/paths.h"
#include "output/preview_window.h"
#include "program/qt_text.h"
#include "settings/settings.h"
#include "settings/settings_commands.h"
#include "settings/settings_dialog.h"
#include "view/present.h"
#include "view/set_size_dialog.h"
#include "view/target_size.h"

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
// The passing note starts after the second zoom button (at 240, 16 wide) and
// stays for a few seconds.
constexpr int kPassingNoteLeft = 262;
constexpr int kPassingNoteMs = 4000;
// The enlargement warning takes the right end of panel 1, left of its edge.
constexpr int kEnlargementWidth = 96;

// The menu, depth first in menu order; a title opens the entries that follow it
// up to the next title of the same depth.
struct MenuEntry {
    Component item;
    int depth;  // 0: a title on the menu bar; 1: an entry; 2: an entry of a submenu
};

constexpr MenuEntry kMenu[] = {
    {Component::FileMenu, 0},
    {Component::Open, 1}, {Component::OpenRecentMenu, 1},
    {Component::RecentFile1, 2}, {Component::RecentFile2, 2}, {Component::RecentFile3, 2}, {Component::RecentFile4, 2},
    {Component::RecentFile5, 2}, {Component::RecentFile6, 2}, {Component::RecentFile7, 2}, {Component::RecentFile8, 2},
    {Component::RecentFile9, 2}, {Component::RecentFile10, 2}, {Component::RecentSeparator, 2},
    {Component::ClearRecent, 2},
    {Component::AutoSave, 1}, {Component::SaveAs, 1}, {Component::FileSeparator1, 1},
    {Component::Preview, 1}, {Component::FileSeparator2, 1}, {Component::NextFile, 1}, {Component::PreviousFile, 1},
    {Component::FileSeparator3, 1}, {Component::Exit, 1},
    {Component::SizeMenu, 0},
    {Component::Size128x128, 1}, {Component::Size120x160, 1}, {Component::Size132x176, 1}, {Component::Size176x208, 1},
    {Component::Size176x220, 1}, {Component::Size240x320, 1}, {Component::SizeSeparator, 1}, {Component::ImageSize, 1},
    {Component::OtherSize, 1}, {Component::MoreSizesSeparator, 1}, {Component::MoreSizes, 1},
    {Component::OptionsMenu, 0},
    {Component::RotateFrame, 1}, {Component::RotateImage, 1}, {Component::RotateLeft, 2}, {Component::RotateRight, 2},
    {Component::PasteFromClipboard, 1}, {Component::OptionsSeparator, 1}, {Component::Settings, 1},
    {Component::SizeLimit, 1}, {Component::FramePosition, 1},
    {Component::HelpMenu, 0},
    {Component::ViewHelp, 1}, {Component::HelpSeparator1, 1}, {Component::CheckForUpdate, 1},
    {Component::VisitHomePage, 1}, {Component::HelpSeparator2, 1}, {Component::About, 1},
};


// The desktop's standard keys where there are any; AutoSave and Preview take
// keys no desktop reserves. Next File and Previous File have none: the arrow
// keys step through the folder. Zoom keys are handled in keyPressEvent.
struct MenuShortcut {
    Component item;
    QKeySequence keys;
};

const MenuShortcut kShortcuts[] = {
    {Component::Open, QKeySequence(Qt::CTRL | Qt::Key_O)},
    {Component::AutoSave, QKeySequence(Qt::CTRL | Qt::Key_E)},
    {Component::SaveAs, QKeySequence(Qt::CTRL | Qt::Key_S)},
    {Component::Preview, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
    {Component::Exit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    {Component::PasteFromClipboard, QKeySequence(Qt::CTRL | Qt::Key_V)},
    {Component::ViewHelp, QKeySequence(Qt::Key_F1)},
};

Key KeyOf(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Left: return Key::Left;
        case Qt::Key_Up: return Key::Up;
        case Qt::Key_Right: return Key::Right;
        case Qt::Key_Down: return Key::Down;
        // Plus and minus zoom, on the keypad and on the main keyboard (where plus
        // shares its key with "=", so that key zooms in without Shift too), with
        // or without Ctrl.
        case Qt::Key_Plus:
        case Qt::Key_Equal: return Key::ZoomIn;
        case Qt::Key_Minus: return Key::ZoomOut;
        case Qt::Key_Escape: return Key::Escape;
        default: return Key::Other;
    }
}

}  // namespace

void MainWindow::paintView(Picture& canvas, Pixel background, const ClientRect& area) {
    guarded([&] { app_->PaintView(canvas, background, area); });
}

void MainWindow::viewMouseDown(std::int32_t x, std::int32_t y) {
    guarded([&] { app_->MouseDown(x, y); });
}

void MainWindow::viewMouseMove(ButtonsAndKeys shift, std::int32_t x, std::int32_t y) {
    guarded([&] { app_->MouseMove(shift, x, y); });
}

// No hint over the first look at a file on its way, nor while the picture shown before is away.
std::string MainWindow::viewHint() {
    return app_->stepping().pictureAway() ? "" : EmptyViewHint(app_->state().picture);
}

void MainWindow::viewMouseUp() {
    guarded([&] { MouseUp(app_->state().view); });
}

MainWindow::MainWindow(const std::vector<std::string>& args, const SettingsPlace& settings, DesktopHooks hooks,
                       DecodeWorker* decodes)
    : shell_(*this) {
    setObjectName("MainWindow");
    shell_.hooks = std::move(hooks);
    app_ = std::make_unique<App>(shell_, ProgramFolder(), decodes);
    // The design size, an outer size like the stored placement that replaces it in Start.
    shell_.resizeOuter(623, 480);
    setWindowIcon(QIcon(":/icons/kadrix.png"));
    setAcceptDrops(true);
    view_ = new ViewWidget(this, *this);
    setCentralWidget(view_);
    view_->setFocus();
    buildMenu();
    buildStatusBar();
    connectHandlers();
    guardedCommand([&] { app_->Start(args, settings); });
    makeDialogs();
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { refreshEntries(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::makeDialogs() {
    const AppState& s = app_->state();
    setSizeDialog_ = std::make_unique<SetSizeDialog>(this, s.target.OtherWidth, s.target.OtherHeight);
    settingsDialog_ = std::make_unique<SettingsDialog>(this, SettingsDialogFields(s.view, s.output, s.reading));
    previewWindow_ = std::make_unique<PreviewWindow>(this);
    aboutBox_ = std::make_unique<AboutBox>(this);
}

QAction* MainWindow::action(Component item) const {
    const auto it = actions_.find(item);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* MainWindow::menu(Component item) const {
    const auto it = menus_.find(item);
    return it == menus_.end() ? nullptr : it->second;
}

void MainWindow::buildMenu() {
    QMenu* top = nullptr;
    QMenu* sub = nullptr;
    for (const MenuEntry& e : kMenu) {
        const ComponentInfo& info = InfoOf(e.item);
        const QString caption = UiText(info.caption);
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
        } else if (e.item == Component::RotateImage || e.item == Component::OpenRecentMenu) {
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
    // Open Recent's files show once the File menu opens with some in the list.
    for (Component c : kRecentFileEntries) actions_[c]->setVisible(false);
    for (const MenuShortcut& s : kShortcuts) {
        actions_[s.item]->setShortcut(s.keys);
        // The window's keys work whichever of its widgets has the focus.
        actions_[s.item]->setShortcutContext(Qt::WindowShortcut);
    }
}

void MainWindow::refreshEntries() {
    guarded([&] {
        app_->FileMenuOpening();
        app_->OptionsMenuOpening();
    });
}

// Core owns the check marks, which only the Size entries carry; the menu shows
// them as core last set them.
void MainWindow::mirrorCheckMarks() {
    for (Component c : kSizeEntries) actions_[c]->setChecked(IsItemChecked(app_->state().target, c));
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(Text(InfoOf(Component::StatusBar).name));
    bar->setFixedHeight(kStatusBarHeight);
    // The zoom buttons sit at fixed places just after panel 1's text, so the bar
    // keeps the small 11-pixel face that text was laid out for.
    QFont small = bar->font();
    small.setPixelSize(11);
    bar->setFont(small);
    bar->setStyleSheet("QStatusBar::item { border: none; }");
    const int widths[3] = {kPanel0Width, kPanel1DesignWidth, kPanel2Width};
    const std::string texts[3] = {CurrentSizeText(kSizeXSetting.fallback, kSizeYSetting.fallback), ScaleText(ViewState().ScalePercent, ScaleWording::Stepped), ""};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(Text(texts[i]), bar);
        label->setObjectName(QString("Panel%1").arg(i));
        // A screen reader reads a label's accessible name, which is its text.
        label->setAccessibleDescription(Text(Filled(Translated("Status panel {1}"), {std::to_string(i)})));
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
    auto makeButton = [&](Component item, const char* icon, const QString& tip, int left) {
        auto* b = new QToolButton(bar);
        b->setObjectName(Text(InfoOf(item).name));
        b->setIcon(QIcon(QString::fromLatin1(icon)));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(16, 16);
        b->setAutoRaise(true);
        b->setStyleSheet("QToolButton { border: none; padding: 0px; }");
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->move(left, 2);
        b->raise();
        return b;
    };
    fitToWindowButton_ = makeButton(Component::FitToWindowButton, ":/icons/adjust.png", UiText("Adjust size"), 220);
    trueSizeButton_ = makeButton(Component::TrueSizeButton, ":/icons/truesize.png", UiText("True size"), 240);

    passingNote_ = new QLabel(bar);
    passingNote_->setObjectName("PassingNote");
    passingNote_->setTextFormat(Qt::PlainText);
    passingNote_->setFont(small);
    passingNote_->hide();
    passingNoteTimer_ = new QTimer(this);
    passingNoteTimer_->setSingleShot(true);
    connect(passingNoteTimer_, &QTimer::timeout, passingNote_, &QLabel::hide);

    enlargementNote_ = new QLabel(bar);
    enlargementNote_->setObjectName("EnlargementNote");
    enlargementNote_->setTextFormat(Qt::PlainText);
    enlargementNote_->setFont(small);
    enlargementNote_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The frame's warning red, darkened to read on the bar.
    enlargementNote_->setStyleSheet("QLabel { color: #c00000; font-weight: bold; }");
    enlargementNote_->setAccessibleDescription(UiText("Enlargement warning"));
    enlargementNote_->hide();
    layOutPanels();
}

void MainWindow::showEnlargement(const QString& text) {
    enlargementNote_->setText(text);
    // Read out as it changes, as the notes are.
    enlargementNote_->setAccessibleName(text);
    enlargementNote_->setVisible(!text.isEmpty());
    enlargementNote_->raise();
    layOutPanels();
}

void MainWindow::followEnlargement() {
    if (app_ != nullptr && enlargementNote_ != nullptr) app_->ShowEnlargement();
}

void MainWindow::showPassingNote(const QString& text) {
    workNoteShown_ = false;
    passingNote_->setText(text);
    passingNote_->setAccessibleName(text);
    passingNote_->show();
    passingNote_->raise();
    passingNoteTimer_->start(kPassingNoteMs);
}

void MainWindow::showWorkNote(const QString& text) {
    if (text.isEmpty()) {
        // A passing note that replaced it keeps its few seconds.
        if (workNoteShown_) passingNote_->hide();
        workNoteShown_ = false;
        return;
    }
    passingNoteTimer_->stop();
    workNoteShown_ = true;
    passingNote_->setText(text);
    passingNote_->setAccessibleName(text);
    passingNote_->show();
    passingNote_->raise();
}

// The panels lie side by side from the bar's left edge, each as wide as set, so
// the zoom buttons' fixed places fall just after panel 1's text.
void MainWindow::layOutPanels() {
    int left = 0;
    for (QLabel* panel : panels_) {
        panel->setGeometry(left, 0, panel->width(), kStatusBarHeight);
        left += panel->width();
    }
    if (fitToWindowButton_ != nullptr) fitToWindowButton_->raise();
    if (trueSizeButton_ != nullptr) trueSizeButton_->raise();
    // The note takes what panel 1 leaves after the zoom buttons and the
    // enlargement warning, when it shows.
    const QRect panel = panels_[1]->geometry();
    int noteRight = panel.right();
    if (enlargementNote_ != nullptr) {
        enlargementNote_->setGeometry(panel.right() - kEnlargementWidth, 1, kEnlargementWidth - 2, kStatusBarHeight - 2);
        if (enlargementNote_->isVisibleTo(this)) noteRight -= kEnlargementWidth;
    }
    if (passingNote_ != nullptr)
        passingNote_->setGeometry(kPassingNoteLeft, 1, std::max(noteRight - kPassingNoteLeft - 1, 0),
                                  kStatusBarHeight - 2);
}

QObject* MainWindow::commandSource(Component item) const {
    if (item == Component::FitToWindowButton) return fitToWindowButton_;
    if (item == Component::TrueSizeButton) return trueSizeButton_;
    return action(item);
}

void MainWindow::connectHandlers() {
    connect(menu(Component::FileMenu), &QMenu::aboutToShow, this,
            [this] { guarded([&] { app_->FileMenuOpening(); }); });
    connect(menu(Component::OptionsMenu), &QMenu::aboutToShow, this,
            [this] { guarded([&] { app_->OptionsMenuOpening(); }); });
    // A Size entry is checked by its handler when it succeeds, never by the click:
    // core's marks are put back at once, before a handler opens a dialog, and
    // again by the guard when the handler returns.
    for (Component c : kSizeEntries)
        connect(action(c), &QAction::triggered, this, [this] { mirrorCheckMarks(); });
    for (const Command& command : Commands()) {
        const auto run = [this, &command] { guardedCommand([&] { app_->Run(command); }); };
        QObject* source = commandSource(command.component);
        if (auto* button = qobject_cast<QToolButton*>(source))
            connect(button, &QToolButton::clicked, this, run);
        else
            connect(static_cast<QAction*>(source), &QAction::triggered, this, run);
    }
#if !KADRIX_UPDATE_CHECK
    // Built without the update check: its entry keeps its number but is never shown.
    action(Component::CheckForUpdate)->setVisible(false);
#endif
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    guarded([&] { app_->WindowResized(); });
    layOutPanels();
    shell_.windowMayBeFramed();
}

// A window manager frames the window after it first shows, and moves it into the
// frame: either event may be the first to know the frame's size.
void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    shell_.windowMayBeFramed();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    shell_.windowMayBeFramed();
}

// The wheel zooms wherever the pointer is over the window: the view, the menu bar
// and the status bar pass it on to here. With Alt held, Qt on X reports the
// wheel sideways, so the other axis counts when the vertical one is still.
void MainWindow::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    guarded([&] { app_->MouseWheel(delta); });
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    const Key key = KeyOf(*event);
    if (key == Key::Other) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    guarded([&] { app_->KeyDown(key); });
}

// Auto-repeat sends releases too, marked as such: only the last one lets go.
void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    const Key key = KeyOf(*event);
    if (key == Key::Other || event->isAutoRepeat()) {
        QMainWindow::keyReleaseEvent(event);
        return;
    }
    guarded([&] { app_->KeyUp(key); });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// The first local file of a drop is opened; its extension is tested by the open.
// The open waits until the drop is over, so that the program the file came from
// is not kept waiting on a long decode or on a box.
void MainWindow::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        event->acceptProposedAction();
        QMetaObject::invokeMethod(
            this, [this, path = LocalPathBytes(url)] { guarded([&] { app_->BeginOpenImage(path); }); },
            Qt::QueuedConnection);
        return;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    guarded([&] { app_->WindowClosing(); });
    event->accept();
}

}  // namespace kadrix
