/*
 * Turns database errors into user-facing text and builds the post-error handler the bill datasets
 * use. Busy and lost-connection errors get fixed messages, and any other error gets the driver's
 * own text. A recognized refusal cancels the pending row, while any other failure leaves the row
 * pending so it can be saved again.
 */
#include "core/data/posterrors.h"

#include "core/db/dberror.h"
#include "core/db/refusals.h"
#include "core/prompter.h"

namespace hemu {

QString failureText(const QSqlError &error)
{
    if (isBusy(error))
        return busyText();
    if (DbError::of(error).kind == DbError::Kind::ConnectionLost)
        return connectionLostText();
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

DatasetHooks::ErrorHandler refusingPostErrors(Prompter &prompter, const QString &refusalText)
{
    return [&prompter, refusalText](Dataset &ds, const QSqlError &error) {
        QString text = refusalMessage(error);
        if (isBusy(error)) {
            // Nothing was written: the row stays pending and can be saved again later.
            prompter.warning(text);
            return true;
        }
        // A constraint failure with no recognized message takes the caller's refusal text, so the
        // row is then cancelled below.
        if (text.isEmpty() && !refusalText.isEmpty() && DbError::of(error).isConstraint())
            text = refusalText;
        if (text.isEmpty()) {
            prompter.warning(failureText(error));
            return true;
        }
        prompter.warning(refusalText.isEmpty() ? text : refusalText);
        ds.cancel();
        return true;
    };
}

} // namespace hemu
