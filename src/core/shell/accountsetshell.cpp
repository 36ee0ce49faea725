/*
 * Runs the account-set lifecycle for the main window: opening (with conversion of old-format
 * files, a structure check and a login), closing with an automatic backup, restoring a backup,
 * copying the open set to a new file, and compacting. Questions and messages go through the
 * Prompter, file choices through the FileChooser, and long steps through the ProgressSink. Opening
 * datasets, closing datasets, the login and applying a format are hooks that the owner supplies as
 * std::function members. The public AccSetOpen and AccSetFileName fields hold the open state.
 * m_skipCloseBackup is raised around a CloseAccSet call to leave out the backup, and opening and
 * closing are announced by signals.
 */
#include "core/shell/accountsetshell.h"

#include "core/backup/backupstore.h"
#include "core/convert/conversionoffer.h"
#include "core/convert/jetheader.h"
#include "core/data/basedata.h"
#include "core/db/accountsetfiles.h"
#include "core/db/accountsetformat.h"
#include "core/db/database.h"
#include "core/db/serverlink.h"
#include "core/filechooser.h"
#include "core/prompter.h"

#include <QDir>
#include <QFileInfo>

namespace hemu {

// The handler captures this, so the destructor must remove it before the shell is gone.
AccountSetShell::AccountSetShell(BaseData &base, Prompter &prompter, FileChooser &files, ProgressSink &busy,
                                 QObject *parent)
    : QObject(parent)
    , m_base(base)
    , m_prompter(prompter)
    , m_files(files)
    , m_busy(busy)
{
    // The action that met the loss unwinds first (its datasets and transaction are still
    // in use); the set is closed from the event loop.
    m_base.MyADOCnn().setConnectionLostHandler(
        [this] { QMetaObject::invokeMethod(this, &AccountSetShell::closeLostSet, Qt::QueuedConnection); });
}

AccountSetShell::~AccountSetShell()
{
    // Clearing the handler keeps the connection from calling into a destroyed shell.
    m_base.MyADOCnn().setConnectionLostHandler({});
}

QString AccountSetShell::connectionLostText()
{
    return QStringLiteral("与服务器套帐的连接已断开（服务器已停止，或网络中断），套帐已关闭。\n"
                          "已经保存的数据都在服务器上，没有丢失；断开时正在进行的那一步操作没有保存。\n"
                          "请检查网络和服务器，然后重新打开套帐。");
}

void AccountSetShell::closeLostSet()
{
    // Runs later from the event loop, so both conditions are checked again: the set may have been
    // closed, or the state of the connection may have changed, since the call was queued.
    if (!AccSetOpen || !m_base.MyADOCnn().connectionLost())
        return;
    // The flag makes CloseAccSet skip autoBackup. It is lowered right after, so later closes back
    // up again.
    m_skipCloseBackup = true;
    CloseAccSet();
    m_skipCloseBackup = false;
    // CloseAccSet leaves AccSetOpen as it is, so the caller clears it.
    AccSetOpen = false;
    m_prompter.warning(connectionLostText());
}

void AccountSetShell::openAccountSet()
{
    // Order: close any open set, convert an old-format file, run the structure check, then the
    // login gate. Only after a login are the path recorded, the datasets opened and the set marked
    // open. A pendingPath is used once and cleared.
    if (AccSetOpen)
        CloseAccSet();
    QString path = pendingPath;
    pendingPath.clear();
    if (path.isEmpty())
        path = m_files.chooseOpen(QStringLiteral("打开套帐"));
    // An account set kept in the old format is converted first, and the new one opened.
    if (!path.isEmpty() && JetHeader::isJet4(path))
        path = ConversionOffer(m_prompter, m_busy).run(path);
    // An empty path, whether no file was chosen or the conversion gave none, leaves no set open
    // and the connection closed.
    if (path.isEmpty()) {
        AccSetOpen = false;
        m_base.MyADOCnn().close();
        return;
    }
    // The check runs before the login, so a damaged file can be replaced by a backup before the
    // login connects to it.
    checkBeforeOpening(path);
    // A missing loginGate counts as a refused login. Either way the connection is closed and the
    // program is asked to end.
    if (!loginGate || !loginGate(path)) {
        m_base.MyADOCnn().close();
        emit terminateRequested();
        return;
    }
    AccSetFileName = path;
    // A dataset that fails to open is reported by its kind and name, yet the set is still marked
    // open below.
    if (openDatasets) {
        if (const auto failure = openDatasets())
            m_prompter.message(QStringLiteral("ClassName=") + failure->kindName + QStringLiteral("Name=") + failure->name);
    }
    AccSetOpen = true;
    emit accountSetOpened();
}

bool AccountSetShell::CloseAccSet()
{
    // Closing when nothing is open is a no-op, and the result is true on every path.
    if (!AccSetOpen)
        return true;
    // The backup comes before the datasets and the connection are closed, because autoBackup reads
    // from that open connection.
    if (!m_skipCloseBackup)
        autoBackup();
    if (closeDatasets)
        closeDatasets();
    m_base.MyADOCnn().close();
    emit accountSetClosed();
    return true;
}

void AccountSetShell::autoBackup()
{
    Database &db = m_base.MyADOCnn();
    // With no open connection there is nothing to copy: no backup and no message.
    if (!db.isOpen())
        return;
    // No progress window: the close also runs while the program is taken down, when no
    // window may process events any more.
    const BackupStore::Result result = BackupStore(db.path()).backUp(db);
    // Only a Failed outcome is reported; the close goes on in every case.
    if (result.outcome == BackupStore::Outcome::Failed)
        m_prompter.warning(QStringLiteral("自动备份失败：%1\n套帐照常关闭。").arg(result.error));
}

void AccountSetShell::checkBeforeOpening(const QString &path)
{
    // A separate probe leaves the shared connection alone. It is closed before any restore so the
    // file is not held open. A file that will not open is left to the login to report.
    Database probe;
    if (!probe.open(path)) // the login says why the set cannot be opened
        return;
    const bool damaged = probe.checkIntegrity() == Database::Soundness::Damaged;
    probe.close();
    if (!damaged)
        return;
    const QString name = QFileInfo(path).fileName();
    BackupStore store(path);
    // With no backup that passes the check, the damaged file stays in place and the open continues
    // after the warning.
    const std::optional<BackupEntry> good = store.newestSound();
    if (!good) {
        m_prompter.warning(QStringLiteral("套帐文件“%1”已损坏（结构检查未通过），也没有找到完好的备份。\n"
                                          "套帐只能查看，不能写入。")
                               .arg(name));
        return;
    }
    // The bill count of the backup is shown so the user can judge how much it holds before
    // agreeing.
    const int bills = BackupStore::billCount(good->path);
    // Declining keeps the damaged file, and the open goes on with it.
    if (!m_prompter.question(QStringLiteral("套帐文件“%1”已损坏（结构检查未通过），继续使用会丢失数据。\n"
                                            "最近一份完好的备份是 %2 的备份（%3 张单据）。用它恢复套帐吗？\n"
                                            "损坏的文件会先另存到备份文件夹。")
                                 .arg(name, good->takenAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                                 .arg(bills)))
        return;
    QString error;
    // On success the damaged file has been kept at preRestorePath, which the message shows. On
    // failure the open continues with the damaged file.
    if (store.restore(good->path, &error))
        m_prompter.information(QStringLiteral("套帐已从 %1 的备份恢复。损坏的文件另存为 %2。")
                                   .arg(good->takenAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                        QDir::toNativeSeparators(store.preRestorePath())));
    else
        m_prompter.warning(QStringLiteral("恢复备份失败：%1").arg(error));
}

bool AccountSetShell::restoreAllowed()
{
    // Role id 0 is the one this check admits, matching the message that only the system
    // administrator may restore.
    if (m_base.CurRoleID() != 0) {
        m_prompter.warning(QStringLiteral("只有系统管理员才能恢复备份。"));
        return false;
    }
    if (ServerLink::isLink(AccSetFileName)) {
        m_prompter.warning(BackupStore::serverRestoreText());
        return false;
    }
    return true;
}

bool AccountSetShell::restoreBackup(const QString &backupPath)
{
    // Refuses when no set is open, when restoreAllowed says no (it has already warned), or when
    // the user declines.
    if (!AccSetOpen || !restoreAllowed())
        return false;
    if (!m_prompter.question(QStringLiteral("用备份“%1”替换当前套帐吗？\n当前套帐会先另存到备份文件夹，恢复后需要重新登录。")
                                 .arg(QFileInfo(backupPath).fileName())))
        return false;
    // The path is kept so the same set can be reopened after the restore.
    const QString path = AccSetFileName;
    // The restore copies the set as it is first; the close need not copy it too.
    m_skipCloseBackup = true;
    CloseAccSet();
    m_skipCloseBackup = false;
    AccSetOpen = false;
    m_busy.begin(QStringLiteral("正在恢复"));
    QString error;
    // The progress window is ended before any message, so the message is not shown under it.
    const bool ok = BackupStore(path).restore(backupPath, &error);
    m_busy.end();
    if (ok)
        m_prompter.information(QStringLiteral("套帐已从备份恢复，请重新登录。"));
    else
        m_prompter.warning(QStringLiteral("恢复备份失败：%1\n当前套帐没有改变。").arg(error));
    // The set is reopened whether or not the restore worked. Through pendingPath, openAccountSet
    // skips the file dialog and runs the check and the login again. The return value reports only
    // the restore.
    pendingPath = path;
    openAccountSet();
    return ok;
}

void AccountSetShell::closeAccountSet()
{
    if (!m_prompter.question(QStringLiteral("关闭套帐吗？")))
        return;
    // A declined question leaves the set open and untouched.
    CloseAccSet();
    AccSetOpen = false;
}

bool AccountSetShell::SaveDlgCanClose(const QString &fileName)
{
    // The strings are compared exactly, as the file dialog's check before it accepts a name.
    if (fileName == AccSetFileName) {
        m_prompter.warning(QStringLiteral("所填文件名不能与当前套帐名相同。请重新为备份命名,或者取消本次操作。"));
        return false;
    }
    return true;
}

// Shared by new and backup: both copy the open connection's set to a chosen file and differ only
// in their texts.
void AccountSetShell::copyOpenSet(const QString &title, const QString &done, const QString &failed)
{
    const QString dest = m_files.chooseSave(title, AccountSetFormat::Extension,
                                            [this](const QString &name) { return SaveDlgCanClose(name); });
    // A cancelled dialog copies nothing and says nothing.
    if (dest.isEmpty())
        return;
    m_busy.begin(QStringLiteral("正在复制"));
    const bool ok = AccountSetFiles::copyOpen(m_base.MyADOCnn(), dest);
    m_busy.end();
    if (ok)
        m_prompter.information(done);
    else
        m_prompter.warning(failed);
}

void AccountSetShell::newAccountSet()
{
    copyOpenSet(QStringLiteral("新建套帐"), QStringLiteral("完成新建套帐数据文件。"), QStringLiteral("新建数据文件失败！"));
}

void AccountSetShell::backupAccountSet()
{
    copyOpenSet(QStringLiteral("备份"), QStringLiteral("备份数据文件成功！"), QStringLiteral("备份数据文件失败！"));
}

void AccountSetShell::compactAccountSet()
{
    if (AccSetOpen) {
        CloseAccSet();
        // The file to compact may be the one that was open: nothing of it stays attached.
        AccSetOpen = false;
    }
    const QString path = m_files.chooseOpen(QStringLiteral("压缩修复"));
    if (path.isEmpty())
        return;
    // Whether the path is a server link decides only which messages follow; the compact call is
    // the same for both.
    const bool onServer = ServerLink::isLink(path);
    m_busy.begin(QStringLiteral("正在压缩"));
    QString error;
    const bool ok = AccountSetFiles::compact(path, &error);
    m_busy.end();
    if (!onServer) {
        if (ok)
            m_prompter.information(QStringLiteral("套帐的压缩修复完毕。"));
        else
            m_prompter.warning(QStringLiteral("异常。"));
    } else if (ok) {
        m_prompter.information(QStringLiteral("服务器套帐整理完毕：已回收空闲空间，并更新了查询所用的统计。\n"
                                              "服务器套帐没有套帐文件，文件的压缩和修复由服务器自己负责，不需要做。"));
    } else {
        m_prompter.warning(QStringLiteral("整理服务器套帐失败：%1").arg(error));
    }
}

void AccountSetShell::ApplyDisplayFormat()
{
    // Without an applyFormat hook the format text is kept but not applied.
    if (applyFormat)
        applyFormat(DataFormatText);
}

void AccountSetShell::readStoredDisplayFormat()
{
    if (!AccSetOpen)
        return;
    // Reads the first DisplayStyle row by rowid. An empty result leaves the current display as it
    // is.
    DataFormatText = m_base.MyADOCnn().scalar(QStringLiteral("SELECT DataFormat FROM DisplayStyle ORDER BY rowid LIMIT 1")).toString();
    if (!DataFormatText.isEmpty())
        ApplyDisplayFormat();
}

} // namespace hemu
