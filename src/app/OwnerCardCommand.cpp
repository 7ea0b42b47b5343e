/*
 * Wraps MakeOwnerCard in the shared card command, which supplies the change-keys choice and the
 * progress; the operator name is read from the session once before the run.
 */
#include "app/OwnerCardCommand.h"

#include "app/CardCommand.h"
#include "app/MessageBox.h"
#include "registers/OwnerCardIssue.h"
#include "registers/Session.h"

namespace OwnerCardCommand {

CardRoadOutcome run(const TabContext& context, QWidget* parent, const Owner& owner)
{
    const QString operatorName = context.session.loginUser;
    return CardCommand::run(context, parent, [&](bool changeKeys, const CardProgress& progress) {
        // Asked only when MakeOwnerCard calls it; true only for Yes.
        const auto issueCancelled = [parent] {
            return MessageBox::question(
                       parent, QStringLiteral("提示"), QStringLiteral("此信息已注销，是否继续发卡?"))
                == MessageBox::Yes;
        };
        return MakeOwnerCard(owner, operatorName, changeKeys, issueCancelled, progress);
    });
}

} // namespace OwnerCardCommand
