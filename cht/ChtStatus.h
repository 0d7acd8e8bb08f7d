#pragma once

#include "SysUtils.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace Cht {

// A CHT's situation, by the one letter that stands for it in the database,
// in result rows and in the query's situation code.
enum class Status : char { NotApproved = 'P', Approved = 'A', Billed = 'R', NotBilled = 'N' };

// Every status, in the order the situation code lists them.
inline constexpr std::array<Status, 4> statuses = {Status::NotApproved, Status::Approved, Status::Billed,
                                                   Status::NotBilled};

inline char letter(Status status) { return char(status); }
std::optional<Status> statusOf(QStringView letter);
// The situation's name as the screens show it ("Não Aprovada", ...).
QString statusName(Status status);

// A situation code that is not "_" followed by a known letter and "_" for
// each status, each at most once; the message says what is wrong.
class ESituationCode : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ESituationCode"); }
};

// The query's situation code: "_", then the letter and "_" of each chosen
// status, in the order of `statuses` whatever the order given ("_P_R_").
QString situationCode(const QList<Status> &chosen);
// The statuses of a situation code, in its order; raises ESituationCode.
QList<Status> parseSituationCode(QStringView code);
// The form of a situation code in words, for messages: "_P_, _P_A_, ...
// com as letras P, A, R e N, cada uma uma só vez".
QString situationCodeForm();

} // namespace Cht
