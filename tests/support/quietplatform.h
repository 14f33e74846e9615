#pragma once

#include "platform.h"

// A desktop without the drag setting and without session-end handlers, for tests that run the
// program's start and end: nothing of the test machine's desktop is touched.
class QuietPlatform : public Platform
{
public:
    bool dragFullWindows() const override { return false; }
    void setDragFullWindows(bool) override {}
    void registerSessionEndHandlers() override {}
};
