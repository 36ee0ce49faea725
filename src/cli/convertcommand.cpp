/*
 * Converts an old-format account set into a new one through JetConverter, with progress on stderr
 * and failures reported through fail, then prints the new path and the conversion summary on
 * stdout as UTF-8.
 */
#include "cli/commands.h"
#include "cli/stderrprogress.h"

#include "core/convert/jetconverter.h"
#include "core/filechooser.h"

#include <QTextStream>

namespace hemu::cli {

int convertSet(const QString &oldPath, const QString &newPath)
{
    StderrProgress progress;
    JetConverter converter(progress);
    const JetConverter::Result result = converter.convert(oldPath, newPath);
    if (!result.ok)
        return fail(QStringLiteral("转换失败：%1").arg(result.error));
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << QStringLiteral("已转换为 %1\n").arg(newPath);
    for (const QString &line : result.summary.lines())
        out << line << '\n';
    // The hint to recompute the period's counters from the bills appears only when the summary
    // reports differences.
    if (result.summary.hasDifferences())
        out << QStringLiteral("打开新套帐后，可在“统计 → 单据汇总”中点“汇总”，按单据重算本期的计数。\n");
    return 0;
}

} // namespace hemu::cli
