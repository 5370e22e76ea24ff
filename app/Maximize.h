#pragma once
// Showing the main window maximized on any display.

class QWidget;

// Shows "window" maximized. Maximizing is a request that the window manager
// carries out; on an X display without one that does (a bare X server, the
// virtual display of scripts/run) the request changes nothing, so the
// window then takes its screen's available area itself.
void ShowMaximized(QWidget& window);
