/*
 * Keeps one account set's backup folder and the per-set settings that choose it. BackupSettings
 * are stored in the user's settings under a group named after the set's path, and a BackupStore
 * resolves them into a folder and a keep count. list() finds backups only by parsing file names,
 * and backUp(), rotate() and restore() all work from it. backUp() copies the open set, checks the
 * copy, drops it when it matches the newest backup, and only then rotates. restore() first copies
 * the current set aside under a before-restore name, then installs a checked copy of the backup.
 * While any NoAutomaticBackups object lives, backUp() does nothing.
 */
#include "core/backup/backupstore.h"

#include "core/backup/backuprotation.h"
#include "core/db/accountsetfiles.h"
#include "core/db/accountsetformat.h"
#include "core/db/database.h"
#include "core/db/refusals.h"
#include "core/db/serverlink.h"
#include "core/db/sqlite/sqlitefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

namespace hemu {

namespace {

// The same format names backups and parses them back in list(). namePattern expects exactly 8
// digits, a dash and 6 digits, so a different format would hide existing backups from list and
// rotation.
const QString TimeFormat = QStringLiteral("yyyyMMdd-HHmmss");
// Goes between the stamp and the extension; list() sets beforeRestore when this mark is captured.
const QString BeforeRestoreMark = QStringLiteral("-恢复前");

QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("hemu"), QStringLiteral("backups"));
}

/// One group per set, named by its full path (a key may not hold '/').
QString settingsGroup(const QString &setPath)
{
    // canonicalFilePath() is empty for a file that does not exist yet, and the absolute path is
    // used instead. Percent-encoding turns every '/' into %2F, so each set is a single group level
    // rather than nested groups.
    QFileInfo info(setPath);
    const QString canonical = info.canonicalFilePath();
    return QString::fromLatin1(QUrl::toPercentEncoding(canonical.isEmpty() ? info.absoluteFilePath() : canonical));
}

QString baseName(const QString &setPath)
{
    return QFileInfo(setPath).completeBaseName();
}

QRegularExpression namePattern(const QString &setPath)
{
    // For base name "shop", both "shop-<stamp>.ext" and "shop-<stamp>-3-恢复前.ext" match. Capture 1
    // is the stamp, and the "-n" suffix that newName adds on a collision is ignored. Capture 2 is
    // empty unless the before-restore mark is present.
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(baseName(setPath))
                              + QStringLiteral("-(\\d{8}-\\d{6})(?:-\\d+)?(") + BeforeRestoreMark + QStringLiteral(")?")
                              + QRegularExpression::escape(AccountSetFormat::Extension) + QStringLiteral("$"));
}

/// A byte copy, replacing `to`.
bool copyBytes(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite an existing file, so the target is removed first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

// The count is not atomic. Guards nest: with two alive the count is 2, and backups resume only
// once both are gone.
int suspensions = 0; // NoAutomaticBackups alive; the program's work is on one thread

} // namespace

NoAutomaticBackups::NoAutomaticBackups()
{
    ++suspensions;
}

NoAutomaticBackups::~NoAutomaticBackups()
{
    --suspensions;
}

bool NoAutomaticBackups::active()
{
    return suspensions > 0;
}

BackupSettings BackupSettings::load(const QString &setPath)
{
    BackupSettings s;
    QSettings settings = userSettings();
    settings.beginGroup(settingsGroup(setPath));
    s.folder = settings.value(QStringLiteral("folder")).toString();
    bool ok = false;
    // A missing key fails toInt, so a set never saved keeps the default of 20.
    const int keep = settings.value(QStringLiteral("keepLast")).toInt(&ok);
    // A number that makes no sense keeps the default: no setting may empty the folder.
    if (ok && keep >= 1 && keep <= 1000)
        s.keepLast = keep;
    return s;
}

bool BackupSettings::save(const QString &setPath, const BackupSettings &s)
{
    QSettings settings = userSettings();
    settings.beginGroup(settingsGroup(setPath));
    settings.setValue(QStringLiteral("folder"), s.folder);
    settings.setValue(QStringLiteral("keepLast"), s.keepLast);
    // The group is closed before sync(), and status() then reports whether the write reached the
    // file.
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

BackupStore::BackupStore(const QString &setPath)
    : BackupStore(setPath, BackupSettings::load(setPath))
{
}

BackupStore::BackupStore(const QString &setPath, const BackupSettings &settings)
    : m_setPath(QFileInfo(setPath).absoluteFilePath())
    , m_settings(settings)
    , m_folder(settings.folder.isEmpty() ? defaultFolder(setPath) : QFileInfo(settings.folder).absoluteFilePath())
{
    // Covers settings passed straight to this constructor; load() already rejects counts below 1.
    if (m_settings.keepLast < 1)
        m_settings.keepLast = BackupRotation::DefaultKeepLast;
}

QString BackupStore::defaultFolder(const QString &setPath)
{
    const QFileInfo info(setPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".backups");
}

QList<BackupEntry> BackupStore::list() const
{
    QList<BackupEntry> entries;
    const QRegularExpression pattern = namePattern(m_setPath);
    // Reversed name order, combined with the stable sort below, decides the order of backups
    // stamped in the same second.
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Name | QDir::Reversed);
    for (const QFileInfo &file : files) {
        const QRegularExpressionMatch m = pattern.match(file.fileName());
        if (!m.hasMatch())
            continue;
        // A stamp that matches the digits but is not a real date and time is skipped.
        const QDateTime at = QDateTime::fromString(m.captured(1), TimeFormat);
        if (!at.isValid())
            continue;
        entries.append({file.absoluteFilePath(), at, file.size(), !m.captured(2).isEmpty()});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BackupEntry &a, const BackupEntry &b) { return a.takenAt > b.takenAt; });
    return entries;
}

std::optional<BackupEntry> BackupStore::newestSound() const
{
    // Entries come newest first, so the first one that passes the full check is the newest sound
    // backup.
    const QList<BackupEntry> entries = list();
    for (const BackupEntry &e : entries) {
        if (isSound(e.path))
            return e;
    }
    return std::nullopt;
}

QString BackupStore::newName(const QDateTime &now, bool beforeRestore) const
{
    const QString stem = m_folder + QLatin1Char('/') + baseName(m_setPath) + QLatin1Char('-') + now.toString(TimeFormat);
    const QString mark = beforeRestore ? BeforeRestoreMark : QString();
    QString name = stem + mark + AccountSetFormat::Extension;
    // Numbering starts at 2: if stem.ext exists, stem-2.ext is tried next, then stem-3.ext.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QLatin1Char('-') + QString::number(n) + mark + AccountSetFormat::Extension;
    return name;
}

BackupStore::Result BackupStore::backUp(const Database &db, const QDateTime &now)
{
    Result result;
    // Reported as Unchanged rather than Failed, so a suspended backup raises no error.
    if (NoAutomaticBackups::active()) {
        result.outcome = Outcome::Unchanged;
        return result;
    }
    if (!db.isOpen()) {
        result.error = QStringLiteral("没有打开的套帐。");
        return result;
    }
    if (!QDir().mkpath(m_folder)) {
        result.error = QStringLiteral("无法建立备份文件夹 %1。").arg(QDir::toNativeSeparators(m_folder));
        return result;
    }
    // Listed before the copy is made, so before.first() is the previous newest backup and not the
    // new one.
    const QList<BackupEntry> before = list();
    const QString target = newName(now, false);
    QString error;
    if (!AccountSetFiles::copyOpen(db, target, &error)) {
        result.error = error.isEmpty() ? QStringLiteral("无法写入备份文件。") : error;
        return result;
    }
    // A copy of a damaged set must never push a good backup out of the rotation.
    if (!isSound(target, false)) {
        QFile::remove(target);
        result.error = QStringLiteral("备份的副本未通过完整性检查，套帐文件可能已损坏。");
        return result;
    }
    // The copy is compared only with the newest backup. When they match, the copy is removed and
    // rotation does not run.
    if (!before.isEmpty() && sameContent(target, before.first().path)) {
        QFile::remove(target);
        result.outcome = Outcome::Unchanged;
        return result;
    }
    result.outcome = Outcome::Made;
    result.path = target;
    rotate(now);
    return result;
}

void BackupStore::rotate(const QDateTime &now)
{
    const QList<BackupEntry> entries = list();
    QList<QDateTime> times;
    for (const BackupEntry &e : entries)
        times.append(e.takenAt);
    // kept[i] is read in step with entries[i], and every listed file is subject to it,
    // before-restore copies included.
    const QList<bool> kept = BackupRotation::keep(times, now, m_settings.keepLast);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!kept[i])
            QFile::remove(entries[i].path);
    }
}

bool BackupStore::restore(const QString &backupPath, QString *error, const QDateTime &now)
{
    auto refuse = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // Cleared at the start so preRestorePath() only ever reports this call's copy.
    m_preRestorePath.clear();
    // The link file would be replaced by a file set: this PC would go on alone while the
    // others kept writing on the server.
    if (ServerLink::isLink(m_setPath))
        return refuse(serverRestoreText());
    // m_setPath is already absolute, so both sides are compared in the same form.
    if (QFileInfo(backupPath).absoluteFilePath() == m_setPath)
        return refuse(QStringLiteral("备份文件就是当前套帐。"));
    if (!isSound(backupPath))
        return refuse(QStringLiteral("备份文件 %1 未通过完整性检查，不能用来恢复。").arg(QFileInfo(backupPath).fileName()));
    if (!QDir().mkpath(m_folder))
        return refuse(QStringLiteral("无法建立备份文件夹 %1。").arg(QDir::toNativeSeparators(m_folder)));

    const QString wal = m_setPath + QStringLiteral("-wal");
    const QString journal = m_setPath + QStringLiteral("-journal");
    if (QFileInfo::exists(m_setPath)) {
        // Leaving the write-ahead log needs the file to ourselves, so this both refuses a set
        // another program has open and folds the log into the file that is copied.
        bool folded = false;
        // A set that fails the probe, or has leftovers from another program, is not folded. Its
        // side files are moved away further down instead.
        if (probeAccountSet(m_setPath) == ProbeResult::Ok && foreignLeftover(m_setPath).isEmpty()) {
            const SqliteFiles::Fold fold = SqliteFiles::foldWal(m_setPath, 2000);
            if (fold == SqliteFiles::Fold::Busy)
                return refuse(QStringLiteral("套帐正被其他程序使用，不能恢复。请先在其他程序中关闭它。"));
            folded = fold == SqliteFiles::Fold::Folded;
        }
        m_preRestorePath = newName(now, true);
        // A raw byte copy that does not go through SQLite, so a damaged set is still preserved.
        if (!copyBytes(m_setPath, m_preRestorePath)) {
            QFile::remove(m_preRestorePath);
            m_preRestorePath.clear();
            return refuse(QStringLiteral("无法先备份当前套帐，没有恢复。"));
        }
        if (!folded) {
            // A damaged set: what lies beside it goes with its copy, and must not be played
            // into the restored file.
            for (const QString &side : {wal, journal}) {
                // The suffix is "-wal" or "-journal", and the moved file takes the pre-restore
                // copy's name plus that suffix, keeping each pair together.
                const QString suffix = side.mid(m_setPath.size());
                if (QFileInfo::exists(side) && !QFile::rename(side, m_preRestorePath + suffix))
                    return refuse(QStringLiteral("无法移走 %1，没有恢复。").arg(QFileInfo(side).fileName()));
            }
        }
    }
    // The shared-memory index describes the old log and would not match the installed file.
    QFile::remove(m_setPath + QStringLiteral("-shm"));
    QString installError;
    if (!AccountSetFiles::installVerifiedCopy(backupPath, m_setPath, &installError))
        return refuse(installError);
    return true;
}

QString BackupStore::serverRestoreText()
{
    return QStringLiteral("服务器套帐不能用备份覆盖：服务器上的数据由各台电脑共用，当前数据没有改变。\n"
                          "备份是普通的套帐文件，可以直接打开查看。要把备份放回服务器，请用\n"
                          "hemu-cli push 备份文件 连接串 新链接文件\n"
                          "建立一个新的服务器套帐，再把新链接文件复制到各台电脑。");
}

int BackupStore::billCount(const QString &path)
{
    // The three bill header tables are counted in one scalar query.
    return int(SqliteFiles::readInteger(path, "SELECT (SELECT count(*) FROM RuKuDan) + (SELECT count(*) FROM DiaoBoDan)"
                                              " + (SELECT count(*) FROM ChuKuDan)"));
}

bool BackupStore::isSound(const QString &path, bool full)
{
    return AccountSetFiles::isSoundAccountSet(path, full);
}

bool BackupStore::sameContent(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    // Files of different sizes, or either file failing to open, count as different.
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 Chunk = 1 << 20;
    bool first = true;
    while (!fa.atEnd()) {
        QByteArray x = fa.read(Chunk);
        QByteArray y = fb.read(Chunk);
        // Reads of equal-sized files can still return different lengths; that is treated as a
        // difference.
        if (x.size() != y.size())
            return false;
        if (first) {
            // The change counter and the version that wrote it differ between two copies of
            // the same content; nothing else in the header does.
            for (QByteArray *h : {&x, &y}) {
                // These are standard SQLite header fields. Offset 24 holds the 4-byte file change
                // counter, and offsets 92 to 99 hold the version-valid-for number and the SQLite
                // version number. Only the first chunk contains the 100-byte header.
                if (h->size() >= 100) {
                    h->replace(24, 4, QByteArray(4, '\0'));
                    h->replace(92, 8, QByteArray(8, '\0'));
                }
            }
            first = false;
        }
        if (x != y)
            return false;
    }
    return true;
}

} // namespace hemu
