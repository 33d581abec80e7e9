#pragma once
// The small windows that only show information: the help text ("Aerolune Info"), the about window,
// the Setweaver info window and the bamboo-and-wood hint. None of them touches shared state.
#include "core/system_words.h"
#include "platform/window.h"

#include <string>

// "Aerolune Info": the help text, in a text area that grows and shrinks with the window.
class ControlsInfoWindow final : public plat::Window {
public:
    plat::TextArea& textfield1() const { return get<plat::TextArea>("textfield1"); }

protected:
    void Layout() override;
};

// "About Aerolune": the start-up picture with the version line; a click hides it.
class AboutAeroluneWindow final : public plat::Window {
public:
    plat::StaticText& StaticText3() const { return get<plat::StaticText>("StaticText3"); }
    plat::StaticText& StaticText4() const { return get<plat::StaticText>("StaticText4"); }

    bool Event_MouseDown(int x, int y);

protected:
    void Layout() override;
    void bind_events() override;
};

// "Setweaver info": the mode diagrams, chosen by a scroll bar, beside the scale-tones diagram.
class SetweaverInfoWindow final : public plat::Window {
public:
    plat::ImageWell& ImageWell1() const { return get<plat::ImageWell>("ImageWell1"); }
    plat::ScrollBar& ScrollBar1() const { return get<plat::ScrollBar>("ScrollBar1"); }
    plat::StaticText& StaticText1() const { return get<plat::StaticText>("StaticText1"); }
    plat::ImageWell& ImageWell2() const { return get<plat::ImageWell>("ImageWell2"); }
    plat::TextArea& textfield1() const { return get<plat::TextArea>("textfield1"); }
    plat::StaticText& StaticText2() const { return get<plat::StaticText>("StaticText2"); }
    plat::PushButton& PushButton1() const { return get<plat::PushButton>("PushButton1"); }

    void ScrollBar1_ValueChanged();
    void PushButton1_Action();
    void Event_Activate();

protected:
    void Layout() override;
    void bind_events() override;
};

// The untitled hint that bamboo and wood sound best lower down; it goes at almost any touch.
class WoodWindow final : public plat::Window {
public:
    plat::StaticText& StaticText1() const { return get<plat::StaticText>("StaticText1"); }

    void Event_MouseEnter();
    void Event_MouseMove(int x, int y);
    bool Event_MouseDown(int x, int y);
    bool Event_KeyDown(const std::string& key);
    void Event_Deactivate();

protected:
    void Layout() override;
    void bind_events() override;
};

extern plat::WindowAccessor<ControlsInfoWindow> ControlsWindow;
extern plat::WindowAccessor<AboutAeroluneWindow> AboutAerolune;
extern plat::WindowAccessor<SetweaverInfoWindow> infowindow;
extern plat::WindowAccessor<WoodWindow> Wood;

// The texts the windows show (help_texts.cpp; the help text comes from system_words.h).
extern const char kSetweaverText[];
extern const char kWoodHintText[];
