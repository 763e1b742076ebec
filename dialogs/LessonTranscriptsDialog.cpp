// SPDX-License-Identifier: GPL-3.0-or-later
// The Lesson Transcripts window: the folder, its lessons, and a way to open or copy one.
#include "dialogs/LessonTranscriptsDialog.h"
#include "console/LessonTranscript.h"
#include "core/HandlerGuard.h"
#include "files/KeptLessons.h"
#include "settings/LessonFolder.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The client area keeps this size, and the layouts share it out.
constexpr QSize ClientSize(440, 320);
constexpr QSize ButtonSize(75, 25);
// The began column gets this width; the size column takes what is left.
constexpr int BeganColumnWidth = 220;
// Shown in the status line when the folder exists but keptLessons finds nothing in it.
const char *const NoLessonYet =
    "No lesson has been kept yet; transcripts appear here from the next Listen on.";

QLabel *makeSelectableLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // By the mouse only: the keyboard's way to the path is Copy Path, and the tab stops stay
    // the list and the buttons.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton *makeStripButton(const QString &caption, QWidget *parent)
{
    // The layout places the button, so makeButton's origin does not count; the fixed size stops
    // the button row from stretching it.
    QPushButton *button = makeButton(caption, QRect(QPoint(), ButtonSize), parent);
    button->setFixedSize(ButtonSize);
    return button;
}
} // namespace

// FOpener gets the lesson's file URL, and its true or false result picks the status text in
// BuOpenClick; here it is the desktop's open.
LessonTranscriptsDialog::LessonTranscriptsDialog(QWidget *owner)
    : ModalForm(owner), FOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setFixedDialogBorder(ClientSize.width(), ClientSize.height());
    setWindowTitle(QStringLiteral("Lesson Transcripts"));
    setFont(defaultDialogFont());
    setPosition(FormPosition::MainFormCenter, owner);

    // The 0,0 positions are replaced by the layouts below.
    LaFolder = makeLabel(QStringLiteral("Folder:"), 0, 0, this);
    LaFolderPath = makeSelectableLabel(this);
    LaLessons = makeLabel(QStringLiteral("&Lessons, newest first:"), 0, 0, this);
    LiLessons = new QTreeWidget(this);
    LiLessons->setColumnCount(2);
    LiLessons->setHeaderLabels({QStringLiteral("Lesson began"), QStringLiteral("Size")});
    // The size header is aligned right, like the sizes under it.
    LiLessons->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    LiLessons->setColumnWidth(0, BeganColumnWidth);
    LiLessons->setRootIsDecorated(false);
    LiLessons->setUniformRowHeights(true);
    // At most one row is chosen, and the current item is what Open and Copy Path act on.
    LiLessons->setSelectionMode(QAbstractItemView::SingleSelection);
    // The caption names the list for screen readers and Alt+L reaches it; a list takes no name
    // from its caption by itself.
    LaLessons->setBuddy(LiLessons);
    LiLessons->setAccessibleName(QStringLiteral("Lessons, newest first"));
    LaStatus = makeSelectableLabel(this);
    BuOpen = makeStripButton(QStringLiteral("&Open"), this);
    BuCopy = makeStripButton(QStringLiteral("Copy &Path"), this);
    BuClose = makeStripButton(QStringLiteral("Close"), this);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(LaFolder, 0, Qt::AlignTop);
    folderRow->addWidget(LaFolderPath, 1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(BuOpen);
    buttonRow->addWidget(BuCopy);
    buttonRow->addWidget(BuClose);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->addLayout(folderRow);
    column->addWidget(LaLessons);
    // Stretch factor 1: the list takes every pixel of height the other rows leave.
    column->addWidget(LiLessons, 1);
    column->addWidget(LaStatus);
    column->addLayout(buttonRow);

    // Enter opens the chosen lesson; Close and Esc end the window with ModalCancel.
    setDefaultButton(BuOpen);
    setCancelButton(BuClose);
    setModalResult(BuClose, ModalCancel);
    // Open and Copy Path run behind guarded, so an error shows in the error box and the window
    // stays open.
    connect(BuOpen, &QPushButton::clicked, this, guarded([this] { BuOpenClick(); }));
    connect(BuCopy, &QPushButton::clicked, this, guarded([this] { BuCopyClick(); }));
    // A double-click takes the same path as Open.
    connect(LiLessons, &QTreeWidget::itemDoubleClicked, this, guarded([this] { BuOpenClick(); }));
    // Each move of the current row checks again which buttons can be used.
    connect(LiLessons, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    setTabOrder(LiLessons, BuOpen);
    setTabOrder(BuOpen, BuCopy);
    setTabOrder(BuCopy, BuClose);
}

void LessonTranscriptsDialog::present()
{
    // setVisible refreshes only on a change from hidden to shown, so a window already open must
    // reread the folder here.
    if (isVisible())
        refresh();
    show();
    // raise and activateWindow bring an open window in front of the others.
    raise();
    activateWindow();
    LiLessons->setFocus(Qt::OtherFocusReason);
}

void LessonTranscriptsDialog::setVisible(bool visible)
{
    // Lessons come and go while the window is hidden: each showing reads the folder again.
    if (visible && !isVisible()) {
        // The folder is read before the base class shows the window, so it appears with the
        // current list and focus on it.
        refresh();
        LiLessons->setFocus(Qt::OtherFocusReason);
    }
    ModalForm::setVisible(visible);
}

void LessonTranscriptsDialog::refresh()
{
    // The chosen file name is copied now, because clear() deletes the item that current points to.
    const QTreeWidgetItem *current = LiLessons->currentItem();
    const QString kept = current ? current->data(0, Qt::UserRole).toString() : QString();
    FFolder = userLessonFolder();
    LiLessons->clear();
    // Without a folder the list stays empty, the status gives the reason, and updateButtons turns
    // both buttons off.
    if (FFolder.isEmpty()) {
        LaFolderPath->setText(QStringLiteral("none"));
        LaStatus->setText(QStringLiteral("No lesson can be kept: ") + noLessonFolderReason() +
                          QLatin1Char('.'));
        updateButtons();
        return;
    }
    LaFolderPath->setText(QDir::toNativeSeparators(FFolder));
    // Cutting the list down to KeptLessons keeps its first entries and drops the rest.
    QList<KeptLesson> lessons = keptLessons(FFolder);
    // The server keeps no more; anything beyond is on its way out.
    if (lessons.size() > LessonTranscript::KeptLessons)
        lessons.resize(LessonTranscript::KeptLessons);
    QTreeWidgetItem *select = nullptr;
    for (const KeptLesson &lesson : lessons) {
        auto *item = new QTreeWidgetItem(
            LiLessons, {lessonBeganText(lesson), QLocale::c().formattedDataSize(lesson.size, 1)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // The file name rides in column 0's user data; selectedPath joins it with FFolder.
        item->setData(0, Qt::UserRole, lesson.fileName);
        if (!select || lesson.fileName == kept)
            select = item;
    }
    // The newest lesson unless the one chosen before is still there.
    if (select)
        LiLessons->setCurrentItem(select);
    // With lessons present the status line is cleared, so no message from an earlier showing stays
    // behind.
    LaStatus->setText(lessons.isEmpty() ? QString::fromLatin1(NoLessonYet) : QString());
    updateButtons();
}

void LessonTranscriptsDialog::BuOpenClick()
{
    // Empty when no row is chosen or there is no folder, and Open then does nothing.
    const QString path = selectedPath();
    if (path.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(path)) {
        // The file vanished after the list was read: refresh comes first, since it sets the status
        // line itself and would overwrite this message.
        refresh();
        LaStatus->setText(QStringLiteral("That lesson is no longer kept: ") + shown);
        return;
    }
    // The desktop may take the file and still find no editor for it: the path stays in view.
    if (FOpener(QUrl::fromLocalFile(path)))
        LaStatus->setText(QStringLiteral("Asked the desktop to open ") + shown);
    else
        LaStatus->setText(
            QStringLiteral("The desktop cannot open %1; Copy Path copies its path.").arg(shown));
}

void LessonTranscriptsDialog::BuCopyClick()
{
    // With no row chosen the folder's own path is copied.
    QString path = selectedPath();
    if (path.isEmpty())
        path = FFolder;
    if (path.isEmpty())
        return;
    // The clipboard and the status line get the same native form of the path.
    path = QDir::toNativeSeparators(path);
    QGuiApplication::clipboard()->setText(path);
    LaStatus->setText(QStringLiteral("Copied ") + path);
}

QString LessonTranscriptsDialog::selectedPath() const
{
    const QTreeWidgetItem *item = LiLessons->currentItem();
    // Without a folder there is no path, even when a row is current.
    if (!item || FFolder.isEmpty())
        return QString();
    return QDir(FFolder).filePath(item->data(0, Qt::UserRole).toString());
}

void LessonTranscriptsDialog::updateButtons()
{
    // Open needs a chosen lesson; Copy Path needs only a folder, since it falls back to the
    // folder's path.
    BuOpen->setEnabled(!selectedPath().isEmpty());
    BuCopy->setEnabled(!FFolder.isEmpty());
}
