/*
 * Merges data from a second company into the open one, after the user has chosen a folder and then
 * a company and year in it. CmdSelComp_Click() turns the folder into an open source through
 * useSource(), and CmdOk_Click() hands that source to RunImport(), which reports back through
 * showProgress(). A source must therefore be open before Ok can do its work, and once it is, the
 * folder controls stay disabled. The folder tree fills in the background; m_follow names the
 * folder to keep in view meanwhile and is emptied when the user steps in.
 */
#include "utilities/frmImport.h"

#include "company/FormKit.h"
#include "company/frmSelCompWIP.h"
#include "core/Globals.h"
#include "core/LibFun01.h"
#include "core/Paths.h"
#include "platform/ui/EnterTab.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTreeView>

using ui::Twips::place;
using utilities::ImportBar;
using utilities::ImportBarOp;

namespace {

const QString kCaption = QStringLiteral("Import Product");

// The box is widened to its size hint when the font needs more room than the given width, so the
// text is not cut; it is never made narrower.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, int l, int t, int w, int h) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    place(c, l, t, w, h);
    c->resize(qMax(c->width(), c->sizeHint().width()), c->height());
    return c;
}

// The bars are repainted as the import moves, while it holds the window:
// each is drawn in the classic style, which draws an upright bar some thirty
// times quicker than a style that turns its painter for it, and paints its
// own background, so that it is repainted alone and not with the window
// behind it.
QProgressBar* upright(QWidget* parent, QStyle* style, const char* name, int l, int t, int w, int h) {
    auto* b = new QProgressBar(parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without a style the bar keeps the one of the application.
    if (style) b->setStyle(style);
    b->setOrientation(Qt::Vertical);
    b->setTextVisible(false);
    b->setAutoFillBackground(true);
    b->setRange(0, 100);
    b->setValue(0);
    place(b, l, t, w, h);
    // Hidden until the import asks for it with ImportBarOp::Show.
    b->hide();
    return b;
}

} // namespace

// Builds the controls, connects them and then chooses the program folder. The drive list is filled
// before its signal is connected, so adding the drives does not run Drive1_Change().
frmImport::frmImport(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(kCaption);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    place(frame, 90, 90, 5490, 5370);

    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    place(Drive1, 210, 210, 4575, 315);
    for (const QFileInfo& d : QDir::drives())
        Drive1->addItem(d.absoluteFilePath());

    m_dirs = new QFileSystemModel(this);
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // An empty root path lets the model cover all drives, so Dir1 can be rooted at whichever one
    // is chosen.
    m_dirs->setRootPath(QString());
    Dir1 = new QTreeView(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setModel(m_dirs);
    // Only column 0, the name, is left in view, so the tree looks like a plain folder list.
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        Dir1->hideColumn(c);
    Dir1->header()->hide();
    place(Dir1, 210, 540, 4575, 2115);

    ChCurrent =
        checkBox(this, "ChCurrent", QStringLiteral("Select from Current Location"), 210, 2730, 3315, 285);
    CmdSelComp =
        ui::Twips::button(this, "CmdSelComp", QStringLiteral("Selec&t Company ..."), 3240, 3120, 1575, 345);
    // Wider when its font needs it, keeping its right edge.
    if (const int extra = CmdSelComp->sizeHint().width() - CmdSelComp->width(); extra > 0)
        CmdSelComp->setGeometry(CmdSelComp->x() - extra, CmdSelComp->y(), CmdSelComp->width() + extra,
                                CmdSelComp->height());
    lblComp = new QLabel(QStringLiteral("Import From Company :"), this);
    lblComp->setObjectName(QStringLiteral("lblComp"));
    lblComp->move(ui::Twips::point(240, 3240));
    lblCompName = new QLabel(this);
    lblCompName->setObjectName(QStringLiteral("lblCompName"));
    lblCompName->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblCompName->setStyleSheet(QStringLiteral("QLabel { background-color: #FFFFC0; }"));
    lblCompName->setWordWrap(true);
    place(lblCompName, 180, 3510, 4620, 510);
    ChMaster = checkBox(this, "ChMaster", QStringLiteral("Masters"), 210, 4110, 1245, 315);
    chTrans = checkBox(this, "chTrans", QStringLiteral("Transactions"), 210, 4500, 1245, 315);
    CmdOk = ui::Twips::button(this, "CmdOk", QStringLiteral("&Ok"), 1403, 4950, 1095, 375);
    CmdCancel = ui::Twips::button(this, "CmdCancel", QStringLiteral("&Cancel"), 2513, 4950, 1095, 375);
    // One style object serves both bars. setStyle() does not take ownership, so the window becomes
    // its parent and frees it; create() may also give null, which upright() allows for.
    QStyle* barStyle = QStyleFactory::create(QStringLiteral("Windows"));
    if (barStyle) barStyle->setParent(this);
    PrgBar1 = upright(this, barStyle, "PrgBar1", 4860, 210, 285, 5145);
    PrgBar2 = upright(this, barStyle, "PrgBar2", 5190, 210, 285, 5145);

    const QSize inner = ui::Twips::size(5670, 5550);
    setMinimumSize(inner);
    resize(inner);
    ui::Twips::move(this, 3000, 700);

    ui::EnterTab::install(this)->setCancelButton(CmdCancel);
    connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
    // With the box ticked sourceFolder() ignores the tree, so drive and tree are disabled. After a
    // source is opened this box is disabled as well, and a click can no longer enable them again.
    connect(ChCurrent, &QCheckBox::clicked, this, [this](bool on) {
        Drive1->setEnabled(!on);
        Dir1->setEnabled(!on);
    });
    // Transactions are imported together with masters. Masters can still be unticked afterwards,
    // so CmdOk_Click() ticks it once more.
    connect(chTrans, &QCheckBox::clicked, this, [this](bool on) {
        if (on) ChMaster->setChecked(true);
    });
    connect(CmdSelComp, &QPushButton::clicked, this, [this] { CmdSelComp_Click(); });
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdCancel, &QPushButton::clicked, this, [this] { CmdCancel_Click(); });

    // Start where the program's own files are.
    const QString home = Paths::programFolder();
    // Finds the drive whose path begins the program folder: C:/ matches C:/Books.
    for (int i = 0; i < Drive1->count(); ++i)
        if (home.startsWith(Drive1->itemText(i))) Drive1->setCurrentIndex(i);
    // Called directly because setCurrentIndex() sends no signal when the drive is already the
    // current one, as the first entry is after filling.
    Drive1_Change();
    // The list reads its folders after it is shown and sorts them after each
    // read, which moves the rows under the chosen one: that one is shown and
    // chosen again each time, until the user takes the list over.
    auto again = [this] {
        // Queued, so that the tree has dealt with the same signal before its current row is set.
        // m_follow is tested when the call runs and not when it is queued, so a click in between
        // still cancels it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_follow.isEmpty()) showFolder(m_follow);
            },
            Qt::QueuedConnection);
    };
    connect(m_dirs, &QFileSystemModel::directoryLoaded, this, again);
    connect(m_dirs, &QAbstractItemModel::layoutChanged, this, again);
    // The viewport and the scroll bars are watched by themselves because mouse events go to them
    // and not to Dir1. The list type is spelled out since the pointers are of different classes.
    for (QWidget* w : std::initializer_list<QWidget*>{Dir1, Dir1->viewport(), Dir1->verticalScrollBar(),
                                                      Dir1->horizontalScrollBar(), Drive1, ChCurrent})
        w->installEventFilter(this);
    // Comes after the connections, so that folder reads which finish later bring this folder back
    // into view.
    selectFolder(home);
}

// A mouse press, wheel turn or key on a watched control means the user has taken over: m_follow is
// emptied and later folder reads leave the view alone. The event is not held back, so the control
// still acts on it.
bool frmImport::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        m_follow.clear();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

frmImport::~frmImport() = default;

// Moves the tree to the chosen drive if it can be read. m_drive remembers the last drive accepted,
// which is the one to go back to, for example when a disc drive is empty.
void frmImport::Drive1_Change() {
    const QString drive = Drive1->currentText();
    if (drive.isEmpty() || !QDir(drive).isReadable()) {
        // An unreadable drive leaves the folder list as it was.
        const int was = Drive1->findText(m_drive);
        // The index is -1 while no drive has been accepted yet; there is then nothing to go back
        // to.
        if (was >= 0 && was != Drive1->currentIndex()) {
            // Without the blocker, putting the old drive back would call this method again.
            const QSignalBlocker quiet(Drive1);
            Drive1->setCurrentIndex(was);
        }
        return;
    }
    m_drive = drive;
    Dir1->setRootIndex(m_dirs->index(drive));
}

// m_follow is set before the first showing, so a folder the model cannot show yet is tried again
// after each read.
void frmImport::selectFolder(const QString& folder) {
    m_follow = QDir(folder).absolutePath();
    showFolder(m_follow);
}

void frmImport::showFolder(const QString& folder) {
    const QModelIndex i = m_dirs->index(folder);
    // A path the model does not know leaves the present choice alone.
    if (!i.isValid()) return;
    // The folders above it open down to it, whatever the list had read so far.
    for (QModelIndex up = i.parent(); up.isValid() && up != Dir1->rootIndex(); up = up.parent())
        Dir1->expand(up);
    // The current row is also what sourceFolder() answers with, so this chooses the folder and
    // does not just mark it.
    Dir1->setCurrentIndex(i);
    Dir1->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

// Empty when the tree has no current row; the caller has to test for that.
QString frmImport::sourceFolder() const {
    if (ChCurrent->isChecked()) return Paths::programFolder();
    const QModelIndex i = Dir1->currentIndex();
    return i.isValid() ? m_dirs->filePath(i) : QString();
}

// Looks for the system database in the folder before the company list is opened, so a wrong folder
// is refused at once and the user can choose another.
void frmImport::CmdSelComp_Click() {
    const QString folder = sourceFolder();
    const QString sys = folder.isEmpty() ? QString() : Paths::inFolder(folder, QStringLiteral("VLSYSDB.MDB"));
    if (sys.isEmpty() || !QFileInfo::exists(sys)) {
        ui::MsgBox(QStringLiteral("Database files not found in the Selected path."), ui::mb::Critical,
                   QStringLiteral("Validation Message"));
        return;
    }
    // The company list is opened as the import opens every source file, and
    // refused in its words.
    const company::PickedYear pick = company::PickSecondCompany(
        folder, QStringLiteral("Select Company & Financial Year"), this, utilities::OpenSourceFile);
    // Both ids must be above 0 to count as a pick; otherwise nothing changes and an earlier source
    // stays in use.
    if (pick.newId <= 0 || pick.oldId <= 0) return;
    useSource(folder, pick.newId, pick.oldId);
}

bool frmImport::useSource(const QString& folder, int newId, int oldId) {
    // Opened in a local object first: m_src is replaced only after open() has succeeded, so a
    // failed pick keeps the earlier source and its caption.
    utilities::ImportSource src;
    try {
        src.open(folder, newId, oldId, Globals::dbKey());
    } catch (const db::DbError& e) {
        // A busy file in the box every window gives it.
        if (!LibFun01::ShowIfBusy(e))
            LibFun01::ShowIfDataError(e, db::Undone::Open, QStringLiteral("Validation Message"),
                                      QStringLiteral("The files of the chosen company cannot be opened:"));
        return false;
    }
    m_src = std::move(src);
    // Read from m_src, since src has been moved from.
    lblCompName->setText(m_src.caption());
    // A later pick comes from the same folder.
    Dir1->setEnabled(false);
    Drive1->setEnabled(false);
    ChCurrent->setEnabled(false);
    return true;
}

// RunImport() calls this through the function given in CmdOk_Click(). The number n matters only
// for Maximum and Value.
void frmImport::showProgress(ImportBar bar, ImportBarOp op, int n) {
    QProgressBar* b = bar == ImportBar::Rows ? PrgBar1 : PrgBar2;
    switch (op) {
    case ImportBarOp::Show:
        b->show();
        break;
    case ImportBarOp::Hide:
        b->hide();
        break;
    case ImportBarOp::Maximum:
        // At least 1, because a QProgressBar whose range is 0 to 0 shows a busy sign instead of a
        // share: a count of 0 sets the maximum to 1.
        b->setMaximum(qMax(1, n));
        break;
    case ImportBarOp::Value:
        // QProgressBar ignores a value above its maximum, so 105 of 100 is set as 100 and the bar
        // fills instead of stopping short.
        b->setValue(qMin(n, b->maximum()));
        break;
    }
}

// Needs an open source and both databases of the current company. A missing one gives a message
// and leaves the window open; once the import has run, the window closes whatever the result.
void frmImport::CmdOk_Click() {
    if (!m_src.isOpen()) {
        ui::MsgBox(QStringLiteral("No Company to import data."), ui::mb::Information,
                   QStringLiteral("validation Message"));
        return;
    }
    if (!Globals::cnMaster.isOpen() || !Globals::cnYear.isOpen()) {
        ui::MsgBox(QStringLiteral("No company is open to import into."), ui::mb::Information,
                   QStringLiteral("validation Message"));
        return;
    }
    if (chTrans->isChecked()) ChMaster->setChecked(true);

    // Worked out before the run, so the closing message can name the log after a failure too.
    const QString logPath = Paths::programFile(QString::fromLatin1(utilities::kImportLogName));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const utilities::ImportOutcome out = utilities::RunImport(
        m_src, utilities::ImportTarget::current(), ChMaster->isChecked(), chTrans->isChecked(), logPath,
        [this](ImportBar bar, ImportBarOp op, int n) { showProgress(bar, op, n); });
    // Restored before the boxes below, which would otherwise come up under the wait cursor.
    QApplication::restoreOverrideCursor();

    // There are three endings: finished, stopped as busy, which is shown as information, and any
    // other error, shown as critical.
    if (out.ok) {
        QStringList text{QStringLiteral("The import is finished.")};
        // The empty string puts a blank line between the parts of the message.
        if (!out.counts.isEmpty()) text << QString() << out.counts;
        text << QString() << QStringLiteral("Log: ") + logPath;
        ui::MsgBox(text.join(QLatin1Char('\r')), ui::mb::Information, kCaption);
    } else if (out.busy) {
        ui::MsgBox(out.error + QStringLiteral("\r\rLog: ") + logPath, ui::mb::Information | ui::mb::OKOnly,
                   QStringLiteral("Information message"));
    } else {
        ui::MsgBox(out.error + QStringLiteral("\r\rLog: ") + logPath, ui::mb::Critical, kCaption);
    }
    formkit::closeWindow(this);
}

void frmImport::CmdCancel_Click() {
    formkit::closeWindow(this);
}
