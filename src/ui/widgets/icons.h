#pragma once

#include <QIcon>

namespace marcora::ui {

// The program's pictures, drawn rather than loaded so that nothing depends on image files.
// Icons of the option bar by their number; `highColor` picks the many-colour set, otherwise
// the 16-colour one.
class Icons
{
public:
    static QIcon bar(int index, bool highColor = true);
    // One icon per rights level for the users list.
    static QIcon level(int level);
    // The program's own icon.
    static QIcon application();
};

} // namespace marcora::ui
