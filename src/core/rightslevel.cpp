/*
 * Gives a RightsLevel its texts from the kRightsLevels table, each decoded from UTF-8.
 */
#include "rightslevel.h"

namespace marcora::core {

namespace {
// Indexes by toInt()-1, so level 1 reads the first row; the rows must follow the level numbers
// from 1.
const RightsLevelLabels& row(RightsLevel l)
{
    return kRightsLevels[l.toInt() - 1];
}
} // namespace

QString RightsLevel::listText() const
{
    return QString::fromUtf8(row(*this).list);
}

QString RightsLevel::buttonText() const
{
    return QString::fromUtf8(row(*this).button);
}

QString RightsLevel::description() const
{
    return QString::fromUtf8(row(*this).description);
}

QString RightsLevel::statusSuffix() const
{
    return QString::fromUtf8(row(*this).statusSuffix);
}

} // namespace marcora::core
