#pragma once
// The program's own icon: 32 x 32 pixels in 16 colours.

#include <QIcon>
#include <QImage>

QImage KelvaneIconImage();
QIcon KelvaneIcon();
