#pragma once
// A clean platform for each test: the clock at 0 with nothing queued, a fresh application object
// with no windows, the system random source, silent sound, no dialogs, no keys down. Windows are
// built from rows the way the program builds its own.
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/random.h"
#include "platform/sound_output.h"
#include "platform/system.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform_test {

// A window laid out from a form and rows, binding each control through a callback.
class SketchWindow : public plat::Window {
public:
    SketchWindow(plat::WindowSpec form, std::vector<plat::ControlSpec> rows,
                 std::function<void(plat::Control&)> bind)
        : form_(std::move(form)), rows_(std::move(rows)), bind_(std::move(bind))
    {
    }

protected:
    void Layout() override
    {
        apply(form_);
        create_controls(rows_);
    }
    void bind_events() override
    {
        if (bind_)
            for (const auto& c : controls())
                bind_(*c);
    }

private:
    plat::WindowSpec form_;
    std::vector<plat::ControlSpec> rows_;
    std::function<void(plat::Control&)> bind_;
};

inline plat::WindowSpec form(int width = 200, int height = 200)
{
    plat::WindowSpec f;
    f.width = width;
    f.height = height;
    return f;
}

// Builds a window owned by the application, as an accessor would; hidden unless the form says so.
inline SketchWindow& make_window(std::vector<plat::ControlSpec> rows = {},
                                 std::function<void(plat::Control&)> bind = {},
                                 plat::WindowSpec f = form())
{
    auto w = std::make_shared<SketchWindow>(std::move(f), std::move(rows), std::move(bind));
    plat::adopt_window(w);
    w->build();
    return *w;
}

inline plat::ControlSpec canvas(std::string name, int left, int top, int width, int height, int index = -1)
{
    plat::ControlSpec r;
    r.kind = plat::ControlKind::Canvas;
    r.name = std::move(name);
    r.index = index;
    r.left = left;
    r.top = top;
    r.width = width;
    r.height = height;
    return r;
}

inline plat::ControlSpec row(plat::ControlKind kind, std::string name, int left = 0, int top = 0,
                             int width = 50, int height = 20)
{
    plat::ControlSpec r;
    r.kind = kind;
    r.name = std::move(name);
    r.left = left;
    r.top = top;
    r.width = width;
    r.height = height;
    return r;
}

inline plat::ControlSpec timer_row(std::string name, int mode = 0, int period = 0)
{
    plat::ControlSpec r;
    r.kind = plat::ControlKind::Timer;
    r.name = std::move(name);
    r.mode = mode;
    r.period = period;
    return r;
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        // The loop first: queued events may hold the previous application's windows.
        plat::loop().reset();
        plat::set_app(std::make_unique<plat::Application>());
        plat::set_random_source(nullptr);
        plat::set_sound_output(nullptr);
        plat::set_dialog_port(nullptr);
        plat::keyboard().clear();
        plat::screen() = plat::Screen{};
    }

    // Appends to the log; handlers write what they saw, tests compare the whole story.
    // Fits any handler that returns nothing, whatever it is passed.
    auto note(std::string what)
    {
        return [this, what](auto&&...) { log.push_back(what); };
    }

    std::vector<std::string> log;
};

} // namespace platform_test
