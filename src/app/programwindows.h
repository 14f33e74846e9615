#pragma once

#include "mainframe.h"

// The windows of the frame's commands: every list procedure of the program with the factory
// of its window. The program's own run and its end-to-end tests start the same windows.
MainFrame::Commands programWindows();
