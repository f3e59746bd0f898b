/*
 * Translates load states to names and back through one list, where a name's position plus one is
 * its value.
 */
#include "load_state.h"

using namespace Qt::Literals::StringLiterals;

namespace core {

const QStringList& loadStateNames()
{
    static const QStringList names { u"Готов к наливу"_s, u"Отгрузка"_s, u"Закрыт"_s, u"Приостановлен"_s, u"Перелив"_s,
        u"Выбран для налива"_s };
    return names;
}

QString loadStateName(qint64 value)
{
    // QStringList::at needs a valid index, so 0, negatives and 7 must stop here.
    if (value < 1 || value > loadStateNames().size())
        return {};
    return loadStateNames().at(value - 1);
}

std::optional<LoadState> loadStateFromName(const QString& name)
{
    const qsizetype index = loadStateNames().indexOf(name);
    if (index < 0)
        return std::nullopt;
    return LoadState(index + 1);
}

} // namespace core
