/*
 * Makes the compiled-in icon picture into a QImage and a QIcon.
 */
#include "app/AppIcon.h"

#include <QPixmap>

#include "app/kelvane.xpm"

QImage KelvaneIconImage() { return QImage(kelvane_xpm); }

QIcon KelvaneIcon() { return QIcon(QPixmap::fromImage(KelvaneIconImage())); }
