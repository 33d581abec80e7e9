// The Qt view, run offscreen: windows built from layout rows and painted from the model, input
// reported back as model events, menu shortcuts, the real-time driver and window placement.
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/qt/paint.h"
#include "platform/qt/pictures.h"
#include "platform/qt/instance_socket.h"
#include "platform/qt/names.h"
#include "platform/qt/qt_view.h"
#include "platform/system.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QMessageBox>
#include <QCheckBox>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace plat;

// A window whose layout is data: window properties, then one row per control.
class LayoutWindow final : public Window {
public:
    // Only moves the window properties, the rows and the optional binder into members; no control
    // exists until Layout runs.
    LayoutWindow(WindowSpec spec, std::vector<ControlSpec> rows, std::function<void(Control&)> bind)
        : spec_(std::move(spec)), rows_(std::move(rows)), bind_(std::move(bind))
    {
    }

protected:
    // Applies the window properties before any control is made, then creates the rows in vector
    // order, so a later row is drawn over an earlier one where they overlap; the painting test
    // relies on that order.
    void Layout() override
    {
        apply(spec_);
        create_controls(rows_);
    }
    // The binder is optional: with none, the controls keep no handlers. Otherwise it is called
    // once for each control the layout created, so it can pick controls out by type or name.
    void bind_events() override
    {
        if (bind_)
            for (const auto& c : controls())
                bind_(*c);
    }

private:
    // Window properties given to apply() at layout time.
    WindowSpec spec_;
    // One spec per control, in creation order.
    std::vector<ControlSpec> rows_;
    // Called on every created control in bind_events; may be empty.
    std::function<void(Control&)> bind_;
};

// Hands the window to adopt_window before build() runs its layout. The test keeps a shared_ptr of
// its own to it. The window is not shown here; callers Show it through loop().dispatch.
std::shared_ptr<LayoutWindow> open_window(WindowSpec spec, std::vector<ControlSpec> rows,
                                          std::function<void(Control&)> bind = {})
{
    auto w = std::make_shared<LayoutWindow>(std::move(spec), std::move(rows), std::move(bind));
    adopt_window(w);
    w->build();
    return w;
}

// Runs the Qt event loop until done() holds or the limit passes.
bool pump_until(const std::function<bool()>& done, int limit_ms = 2000)
{
    // Measures how long the pump has run, against limit_ms.
    QElapsedTimer t;
    t.start();
    // With WaitForMoreEvents, processEvents could block until some event arrives; this repeating 5
    // ms timer supplies one, so done() and the limit are checked about every 5 ms.
    QTimer wake; // keeps the blocking wait short
    wake.start(5);
    // done() is tested before each pass, so a condition that already holds returns without pumping
    // at all.
    while (!done() && t.elapsed() < limit_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Asked once more, so a condition met during the last pass still counts; false means the limit
    // passed first.
    return done();
}

// The condition is never true, so this runs the loop for the whole 50 ms, letting posted and
// queued events settle. Its false result is ignored.
void pump_briefly() { pump_until([] { return false; }, 50); }

// Test pictures, written once: solid swatches (one without an extension, found by its content),
// a masked picture whose mask covers only part of it, and a small round icon.
struct Pictures {
    // Named after the process id, so two runs at once each write their own folder.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("aerolune-qt-" + std::to_string(::getpid()));
    // Owned here, so each picture lives as long as this object.
    std::unique_ptr<Picture> red, blue, green, mask, icon;

    // Writes each picture to a PNG file and loads it back, so every picture goes through the
    // loader as a real file would.
    Pictures()
    {
        std::filesystem::create_directories(dir);
        red = solid("red.png", Qt::red);
        // Saved without an extension, so the loader must recognise the PNG by its bytes.
        blue = solid("blue", Qt::blue);
        green = solid("green.png", Qt::green);
        // Black keeps the picture, white lets the window show; columns 30..39 lie outside the mask.
        QImage m(30, 40, QImage::Format_RGB32);
        // A 30 by 40 mask, narrower than the 40-wide green picture it masks.
        m.fill(Qt::white);
        // Columns 0 to 14 become black. In the painting test the Masked canvas sits at x 176: x
        // 180 is column 4 (black, green shows), x 200 is column 24 (white, the background shows),
        // and x 211 is column 35, past the mask.
        QPainter(&m).fillRect(0, 0, 15, 40, Qt::black);
        // The mask is itself a picture loaded from its own file.
        mask = save(m, "mask");
        // Draws the mask picture into the green picture's mask, so only the green picture is
        // masked.
        green->mask().draw_picture(mask.get());
        // ARGB32 with a transparent fill, so the corners around the round icon stay see-through.
        QImage i(16, 16, QImage::Format_ARGB32);
        i.fill(Qt::transparent);
        {
            QPainter p(&i);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(212, 170, 40));
            p.setPen(QColor(140, 100, 20));
            // A 13-pixel circle set 1.5 pixels in, antialiased, inside the 16 by 16 image.
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        }
        icon = save(i, "icon");
    }
    // A 40 by 40 picture of one colour, saved under name in the folder.
    std::unique_ptr<Picture> solid(const char* name, Qt::GlobalColor c)
    {
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(c);
        return save(img, name);
    }
    // Writes the image as PNG to the folder and returns whatever load_picture makes of that file.
    // The result of QImage::save is not checked.
    std::unique_ptr<Picture> save(const QImage& img, const char* name)
    {
        const auto path = dir / name;
        img.save(QString::fromStdString(path.string()), "PNG");
        return load_picture(path.string());
    }
};

// Set once by SetUpTestSuite; the accessors below dereference it, so they may only be called after
// that.
Pictures* pictures = nullptr;
// Rows store these functions rather than the pictures, so a row can be built before or apart from
// the Pictures object.
Picture* red_picture() { return pictures->red.get(); }
Picture* blue_picture() { return pictures->blue.get(); }
Picture* green_picture() { return pictures->green.get(); }
Picture* icon_picture() { return pictures->icon.get(); }

// The sample window's colour; probes and the Qt renderings in the disabled test compare with it.
const Color background{204, 197, 204};

// A 480 by 240 window at 120,140 with the background colour and no menu bar; tests copy it and
// change single fields.
WindowSpec sample_spec()
{
    WindowSpec s;
    s.title = "Sample";
    s.left = 120;
    s.top = 140;
    s.width = 480;
    s.height = 240;
    s.has_back_color = true;
    s.back_color = background;
    s.menu_bar_visible = false;
    return s;
}

// A row of a given kind, name and rectangle; every other field keeps its default.
ControlSpec row(ControlKind kind, std::string name, int left, int top, int width, int height)
{
    ControlSpec r;
    r.kind = kind;
    r.name = std::move(name);
    r.left = left;
    r.top = top;
    r.width = width;
    r.height = height;
    return r;
}

// The sample window's rows. The return order is the creation order, and so the drawing order.
std::vector<ControlSpec> sample_rows()
{
    auto heading = row(ControlKind::StaticText, "Heading", 12, 8, 336, 24);
    heading.text = "Aerolune sample window";
    heading.font = {"Palatino", 18, true};
    auto play = row(ControlKind::BevelButton, "Play", 12, 38, 130, 32);
    play.text = "Play Chimes";
    play.font = {"System", 13};
    play.picture = icon_picture;
    play.icon_align = 3;
    play.bevel = 2;
    auto gusty = row(ControlKind::CheckBox, "Gusty", 156, 44, 90, 20);
    gusty.text = "Gusty";
    gusty.value = 1;
    auto ok = row(ControlKind::PushButton, "OK", 262, 40, 86, 28);
    ok.text = "OK";
    ok.default_button = true;
    auto volume = row(ControlKind::Slider, "Volume", 12, 80, 200, 22);
    volume.maximum = 127;
    volume.value = 90;
    auto label = row(ControlKind::StaticText, "VolumeLabel", 12, 104, 200, 16);
    label.text = "Volume";
    label.font = {"geneva", 11};
    label.text_align = 1;
    auto types = row(ControlKind::ListBox, "Types", 230, 80, 118, 96);
    // Seven rows in a list 96 pixels high; the scrolling test asserts they do not all fit, so the
    // list has a scroll bar.
    types.text = "Bells\nTubes\nBamboo\nShells\nGlass\nStone\nWood";
    auto swatch = row(ControlKind::Canvas, "Swatch", 12, 126, 64, 64);
    auto arrow = row(ControlKind::PopupArrow, "More", 84, 150, 10, 10);
    // Under covers 100..139 by 126..165 and Over covers 120..159 by 146..185. A probe at 105,130
    // lies in Under alone, while 130,156 lies in both and must show Over's blue, since Over comes
    // later.
    auto under = row(ControlKind::Canvas, "Under", 100, 126, 40, 40);
    under.picture = red_picture;
    auto over = row(ControlKind::Canvas, "Over", 120, 146, 40, 40);
    over.picture = blue_picture;
    auto masked = row(ControlKind::Canvas, "Masked", 176, 126, 40, 40);
    masked.picture = green_picture;
    auto rule = row(ControlKind::Separator, "Rule", 12, 196, 456, 4);
    // Covers 310..339 by 204..233; the probe at 325,219 lies inside it, yet must show the
    // background.
    auto hidden = row(ControlKind::Canvas, "Hidden", 310, 204, 30, 30);
    hidden.picture = red_picture;
    hidden.visible = false;
    auto notes = row(ControlKind::TextArea, "Notes", 360, 8, 110, 120);
    // Lines are split by carriage returns, with tabs inside them, and the last line is long enough
    // to wrap in 110 pixels.
    notes.text = "Tubes\t7\rBells\t5\rThe wind picks a chime at random and strikes it; gusts strike several.";
    notes.font = {"geneva", 11};
    auto well = row(ControlKind::ImageWell, "Well", 360, 136, 110, 56);
    well.picture = icon_picture;
    // Its Left and Top are added to style rectangles to reach content coordinates, so in the tests
    // they act as window coordinates.
    auto pages = row(ControlKind::ScrollBar, "Pages", 454, 138, 14, 52);
    pages.maximum = 2;
    pages.page_step = 1;
    pages.parent = "Well";
    return {heading, play, gusty, ok, volume, label, types, swatch, arrow, under, over, masked, rule, hidden, notes, well, pages};
}

// A key-like canvas: painted through the model's Paint event, as the editor's keys are.
void bind_sample(Control& c)
{
    // Only the canvas named Swatch gets a paint handler; every other canvas shows its picture or
    // nothing.
    if (auto* canvas = dynamic_cast<Canvas*>(&c); canvas && c.name() == "Swatch")
        canvas->on_paint = [](Canvas& self, Graphics& g) {
            // Fills the whole canvas dark, then draws white over all but the frame.
            g.ForeColor = RGB(50, 50, 50);
            g.FillRect(0, 0, self.Width(), self.Height());
            g.ForeColor = RGB(255, 255, 255);
            // For the 64-pixel Swatch the white rectangle spans local 1..61, leaving one dark
            // pixel at the top and left and two at the right and bottom. Probe 12,126 is the
            // canvas's corner (dark), and 40,150 is local 28,24 (white).
            g.FillRect(1, 1, self.Width() - 3, self.Height() - 3);
        };
}

class QtViewTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test.
    static void SetUpTestSuite()
    {
        // The Qt application must exist before any widget, font or picture work below.
        qt::ensure_app();
        // The pictures take their sizes from the view's decoder.
        qt::install_picture_probe();
        // Creates the pictures only if no earlier suite did; the pointer keeps them for the rest
        // of the process.
        if (!pictures)
            pictures = new Pictures;
    }

    static void TearDownTestSuite()
    {
        // An empty probe removes the view's decoder again.
        set_picture_probe({});
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::error_code ec;
        std::filesystem::remove_all(pictures->dir, ec);
    }

    // Each test starts with an empty event loop queue, a new Application and a new view, made in
    // that order.
    void SetUp() override
    {
        loop().reset();
        set_app(std::make_unique<Application>());
        view = std::make_unique<qt::QtView>();
    }

    // The view goes first. Its widgets that deleteLater queued are then deleted at once, so none
    // outlives the test, and the application, the loop and the held keys are reset for the next
    // test.
    void TearDown() override
    {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        set_app(std::make_unique<Application>());
        loop().reset();
        keyboard().clear();
    }

    // A fresh application and view, for cases that each need their own.
    void restart()
    {
        // Runs the same teardown and setup as between tests, so each loop case gets its own
        // application and menus.
        TearDown();
        SetUp();
    }

    // Builds the sample window with the Swatch paint handler and shows it through the event loop,
    // as model code would.
    std::shared_ptr<LayoutWindow> show_sample()
    {
        auto w = open_window(sample_spec(), sample_rows(), bind_sample);
        loop().dispatch([&] { w->Show(); });
        return w;
    }

    // The Qt widget holding the window's content, in the coordinates the controls use.
    QWidget& content(const Window& w)
    {
        QWidget* c = view->content_widget(w);
        // A null widget means the view made none for this window, so the test stops with a clear
        // message rather than dereferencing null.
        if (!c)
            throw std::logic_error("the window has no widget: it was never shown");
        return *c;
    }

    // Release events report no buttons held and moves report no button changing; press, double
    // click and move report the left button held, so a move between a press and a release is a
    // drag.
    static void mouse(QWidget& target, QEvent::Type type, QPoint at)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        // The global position is mapped from the widget, so handlers that read screen coordinates
        // get consistent values.
        QMouseEvent e(type, QPointF(at), QPointF(target.mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
        // sendEvent delivers synchronously, so the view has handled the event when this returns.
        QApplication::sendEvent(&target, &e);
    }

    // Sends one key event synchronously with the text Qt would attach to it.
    static void key(QWidget& target, QEvent::Type type, int qt_key, Qt::KeyboardModifiers mods, const QString& text)
    {
        QKeyEvent e(type, qt_key, mods, text);
        QApplication::sendEvent(&target, &e);
    }

    // Recreated by each SetUp and destroyed in TearDown.
    std::unique_ptr<qt::QtView> view;
};

QColor pixel(const QImage& img, int x, int y) { return img.pixelColor(x, y); }
QColor qcolor(Color c) { return QColor(c.r, c.g, c.b); }
Color model_colour(QColor c) { return RGB(c.red(), c.green(), c.blue()); }
// The caption colour the program itself uses when disabled over a given ground, as a QColor, so a
// Qt widget can be given the same disabled caption.
QColor dimmed(QColor caption, QColor ground) { return qcolor(disabled_caption(model_colour(caption), model_colour(ground))); }

// How strongly a caption stands out: the highest contrast any of its pixels makes with what lies
// under it, that is, with the same control drawn without its caption.
double caption_contrast(const QImage& with, const QImage& without)
{
    // Starts at 1, the ratio of a colour with itself, so two equal images give 1. Only pixels that
    // differ between the two shots are measured, and the strongest one wins.
    double strongest = 1;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                strongest = std::max(strongest, contrast_ratio(model_colour(with.pixelColor(x, y)),
                                                               model_colour(without.pixelColor(x, y))));
    return strongest;
}

// ---------------------------------------------------------------- painting

TEST_F(QtViewTest, SampleWindowIsPaintedFromItsLayoutInCreationOrder)
{
    auto w = show_sample();
    // Selects the second row, so the shot also shows a selection.
    w->find_as<ListBox>("Types")->set_list_index(1);
    // Code draws on the window surface over the bevel button; it shows above the control.
    w->graphics().ForeColor = RGB(0, 0, 255);
    // Covers 20..31 by 44..55, inside the Play button (12..141 by 38..69); probe 25,50 checks that
    // this drawing stays on top.
    w->graphics().FillRect(20, 44, 12, 12);
    // Pushes the model's state into the view before grabbing.
    view->sync();

    const QImage shot = qt::grab_window(*w);
    // The output folder comes from the build; mkpath creates it if needed, so the saved shot has
    // somewhere to go.
    QDir().mkpath(QStringLiteral(AEROLUNE_TEST_OUTPUT));
    // Also keeps the shot as a file.
    ASSERT_TRUE(qt::save_screenshot(*w, QStringLiteral(AEROLUNE_TEST_OUTPUT "/qt_sample_window.png")));

    struct Probe {
        const char* what;
        int x, y;
        QColor expected;
    };
    // Each probe pairs a content-coordinate point with the colour it must have; the text names the
    // case in a failure.
    const Probe probes[] = {
        {"background where no control is", 350, 235, qcolor(background)},
        {"the surface over the bevel button", 25, 50, QColor(0, 0, 255)},
        {"the earlier canvas where nothing covers it", 105, 130, QColor(255, 0, 0)},
        {"the later canvas over the earlier one", 130, 156, QColor(0, 0, 255)},
        {"a hidden control is not drawn", 325, 219, qcolor(background)},
        {"masked picture: black in the mask keeps it", 180, 140, QColor(0, 255, 0)},
        {"masked picture: white in the mask shows the window", 200, 140, qcolor(background)},
        {"masked picture: beyond the mask it stays opaque", 211, 140, QColor(0, 255, 0)},
        {"a canvas's Paint drawing (frame)", 12, 126, QColor(50, 50, 50)},
        {"a canvas's Paint drawing (fill)", 40, 150, QColor(255, 255, 255)},
    };
    for (const auto& p : probes)
        EXPECT_EQ(pixel(shot, p.x, p.y), p.expected) << p.what;
}

TEST_F(QtViewTest, ScreenshotIsWhatTheWindowShows)
{
    auto w = show_sample();
    view->sync();
    // Both images are converted to ARGB32, so a difference in pixel format cannot make QImage
    // equality fail.
    const QImage shown = content(*w).grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage shot = qt::grab_window(*w).convertToFormat(QImage::Format_ARGB32);
    // The shown content must be exactly the model's 480 by 240.
    ASSERT_EQ(shown.size(), QSize(w->Width(), w->Height()));
    EXPECT_EQ(shown, shot);
}

// A disabled control is drawn as Qt draws a disabled widget of its kind: greyed, not as it looks
// while it takes clicks.
TEST_F(QtViewTest, DisabledControlsLookDisabled)
{
    // All four specs share the name "Control" and sit at 4,4, so one lookup and one crop serve
    // every case.
    auto box = row(ControlKind::CheckBox, "Control", 4, 4, 120, 20);
    box.text = "warm winds";
    box.font = {"System", 10};
    box.value = 1;
    auto button = row(ControlKind::PushButton, "Control", 4, 4, 86, 28);
    button.text = "OK";
    auto slider = row(ControlKind::Slider, "Control", 4, 4, 200, 22);
    slider.maximum = 255;
    slider.value = 100;
    auto bar = row(ControlKind::ScrollBar, "Control", 4, 4, 16, 120);
    bar.maximum = 10;
    bar.value = 3;
    struct Case {
        const char* what;
        ControlSpec control;
        std::function<std::unique_ptr<QWidget>()> qt_widget; // the same control as a Qt widget
    };
    // Each case pairs a spec with a factory for the matching Qt widget, set to the same check
    // state, range or value.
    const Case cases[] = {
        {"a checked box", box, [] {
             auto w = std::make_unique<QCheckBox>(QStringLiteral("warm winds"));
             w->setChecked(true);
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"a push button", button,
         [] { return std::unique_ptr<QWidget>(std::make_unique<QPushButton>(QStringLiteral("OK"))); }},
        {"a slider", slider, [] {
             auto w = std::make_unique<QSlider>(Qt::Horizontal);
             w->setRange(0, 255);
             w->setValue(100);
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"a scroll bar", bar, [] {
             auto w = std::make_unique<QScrollBar>(Qt::Vertical);
             w->setRange(0, 10);
             w->setValue(3);
             w->setPageStep(10);
             return std::unique_ptr<QWidget>(std::move(w));
         }},
    };
    // Narrowed to 240 by 140, enough for the widest control.
    WindowSpec spec = sample_spec();
    spec.width = 240;
    spec.height = 140;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A window of its own per case, holding that one control; it is grabbed without being
        // shown.
        auto w = open_window(spec, {c.control});
        Control& control = *w->find("Control");
        // The control's rectangle in window coordinates, used to crop the window shot.
        const QRect area(control.Left(), control.Top(), control.Width(), control.Height());
        auto qt_widget = c.qt_widget();
        // The Qt widget is drawn with the view's style, so both renderings use the same style.
        qt_widget->setStyle(&qt::style());
        // Its caption apart, which takes the program's own disabled colour (tested below).
        QPalette palette = qt::style().standardPalette();
        // The box's disabled text colour is the program's dimmed caption over the window
        // background, where its caption is drawn.
        if (c.control.kind == ControlKind::CheckBox)
            palette.setColor(QPalette::Disabled, QPalette::WindowText,
                             dimmed(palette.color(QPalette::Active, QPalette::WindowText), qcolor(background)));
        // A push button's caption is dimmed over the button's own disabled colour instead.
        if (c.control.kind == ControlKind::PushButton)
            palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                             dimmed(palette.color(QPalette::Active, QPalette::ButtonText),
                                    palette.color(QPalette::Disabled, QPalette::Button)));
        qt_widget->setPalette(palette);
        // The control's font from its spec; a spec without one passes the default font through
        // qfont.
        qt_widget->setFont(qt::qfont(c.control.font));
        qt_widget->resize(area.size());
        QImage enabled_look;
        // Enabled comes first, so enabled_look holds the enabled shot by the time the disabled one
        // is compared with it.
        for (bool enabled : {true, false}) {
            control.set_enabled(enabled);
            const QImage ours = qt::grab_window(*w).copy(area).convertToFormat(QImage::Format_RGB32);
            qt_widget->setEnabled(enabled);
            // Filled with the window colour first; render below draws without the widget
            // background, so this fill shows through wherever the widget leaves the ground.
            QImage qts(area.size(), QImage::Format_RGB32);
            qts.fill(qcolor(background));
            qt_widget->render(&qts, QPoint(), QRegion(), QWidget::DrawChildren);
            // Pixel for pixel, the program's control must match Qt's widget in each state.
            EXPECT_EQ(ours, qts) << (enabled ? "enabled" : "disabled");
            if (enabled)
                enabled_look = ours;
            else
                EXPECT_NE(ours, enabled_look) << "disabled, it does not look enabled";
        }
        // Closes this case's window before the next one opens.
        loop().dispatch([&] { w->Close(); });
    }
}

// A disabled caption of any kind stays legible, at least 3:1 against what it is drawn on, and reads
// plainly dimmer than the same caption enabled.
TEST_F(QtViewTest, DisabledCaptionsStayLegibleAndReadDimmer)
{
    // Takes the spec by value and returns a copy with the new text, so the case table stays
    // unchanged.
    const auto with_text = [](ControlSpec r, std::string text) {
        r.text = std::move(text);
        return r;
    };
    auto box = row(ControlKind::CheckBox, "Control", 10, 10, 120, 20);
    box.font = {"System", 10};
    auto label = row(ControlKind::StaticText, "Control", 10, 10, 140, 24);
    label.font = {"System", 12};
    auto pale_label = label;
    // A pale caption colour that the deep window of its case sets against.
    pale_label.text_color = RGB(209, 255, 234);
    auto bevel = row(ControlKind::BevelButton, "Control", 10, 10, 90, 24);
    bevel.font = {"System", 11};
    bevel.bevel = 1;
    auto button = row(ControlKind::PushButton, "Control", 10, 10, 86, 28);
    auto list = row(ControlKind::ListBox, "Control", 10, 10, 140, 60);
    list.font = {"System", 12};
    struct Case {
        const char* what;
        ControlSpec control;
        std::string caption;
        // Cases that name no colour use the sample window's.
        Color window = background;
    };
    const Case cases[] = {
        {"a check box on the Random Play window's colour", box, "warm winds"},
        {"a label", label, "Change Speed"},
        {"a pale label on a deep window", pale_label, "Change Speed", RGB(0, 60, 80)},
        {"a bevel button", bevel, "info"},
        {"a push button", button, "OK"},
        {"a list's rows", list, "long bells\nceleste"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowSpec spec = sample_spec();
        spec.width = 200;
        spec.height = 100;
        spec.back_color = c.window;
        // Opens a fresh window for each shot and closes it again, so every shot starts from the
        // same window.
        const auto look = [&](const std::string& caption, bool enabled) {
            auto w = open_window(spec, {with_text(c.control, caption)});
            w->find("Control")->set_enabled(enabled);
            const QImage shot = qt::grab_window(*w).convertToFormat(QImage::Format_RGB32);
            loop().dispatch([&] { w->Close(); });
            return shot;
        };
        // The contrast the caption makes, measured against the same control drawn with an empty
        // caption.
        const double enabled = caption_contrast(look(c.caption, true), look("", true));
        const double disabled = caption_contrast(look(c.caption, false), look("", false));
        EXPECT_GE(disabled, 3.0) << "legible";
        // Dimmer by at least half: if the enabled caption reaches 12:1, the disabled one must lie
        // below 6:1 while staying at or above 3:1.
        EXPECT_LT(disabled, enabled / 2) << "plainly dimmer: enabled " << enabled << ":1";
    }
}

// ---------------------------------------------------------------- one change, one event

TEST_F(QtViewTest, SliderChangesRaiseOneValueChangedEach)
{
    int changes = 0;
    auto w = show_sample();
    auto& volume = w->get<Slider>("Volume");
    // Counts every ValueChanged the model raises.
    volume.on_value_changed = [&](RangeControl&) { ++changes; };
    view->sync();

    // Set in code: one event, and mirroring the new value raises nothing more.
    volume.set_value(30);
    view->sync();
    pump_briefly();
    EXPECT_EQ(changes, 1);

    // Dragged by the user: the thumb moves, the value comes once, on release.
    QWidget& c = content(*w);
    // The style option the view builds for this slider; the handle rectangle comes from the same
    // style and is moved by the control's Left and Top into content coordinates.
    const qt::Bar bar = qt::range_bar(volume, nullptr);
    const QRect handle = qt::style().subControlRect(QStyle::CC_Slider, &bar.opt, QStyle::SC_SliderHandle);
    const QPoint grab = handle.center() + QPoint(volume.Left(), volume.Top());
    // Press on the handle, then move 40 and then 400 pixels right (3 down), well past the slider's
    // 200-pixel width.
    mouse(c, QEvent::MouseButtonPress, grab);
    mouse(c, QEvent::MouseMove, grab + QPoint(40, 0));
    mouse(c, QEvent::MouseMove, grab + QPoint(400, 3));
    EXPECT_EQ(changes, 1) << "no change while the thumb is dragged";
    EXPECT_EQ(volume.Value(), 30);
    // The release delivers the single change, and the value clamps at the maximum, 127.
    mouse(c, QEvent::MouseButtonRelease, grab + QPoint(400, 3));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(volume.Value(), volume.Maximum()) << "released beyond the end";
}

TEST_F(QtViewTest, ClicksReachTheModelAsOneChangeEach)
{
    auto w = show_sample();
    int list_changes = 0, checks = 0, doubles = 0;
    auto& types = w->get<ListBox>("Types");
    auto& gusty = w->get<CheckBox>("Gusty");
    types.on_change = [&](ListBox&) { ++list_changes; };
    types.on_double_click = [&](ListBox&) { ++doubles; };
    gusty.on_action = [&](Button&) { ++checks; };
    view->sync();
    QWidget& c = content(*w);

    // Measured from the view's own list layout, so the click lands in a row whatever the font
    // gives.
    const int row_height = qt::list_layout(types).row_height;
    // One pixel below the top, two whole rows down and half a row more: the middle of the third
    // row. With 16-pixel rows that is 80 + 1 + 32 + 8 = 121.
    const QPoint third_row(types.Left() + 20, types.Top() + 1 + 2 * row_height + row_height / 2);
    mouse(c, QEvent::MouseButtonPress, third_row);
    mouse(c, QEvent::MouseButtonRelease, third_row);
    EXPECT_EQ(types.ListIndex(), 2);
    EXPECT_EQ(list_changes, 1);
    // A double click on the row already selected raises DoubleClick without another Change.
    mouse(c, QEvent::MouseButtonDblClick, third_row);
    mouse(c, QEvent::MouseButtonRelease, third_row);
    EXPECT_EQ(list_changes, 1) << "the same row again changes nothing";
    EXPECT_EQ(doubles, 1);

    // 8 pixels in and 10 down, the vertical middle of the 20-pixel box, near its left edge.
    const QPoint box(gusty.Left() + 8, gusty.Top() + 10);
    mouse(c, QEvent::MouseButtonPress, box);
    EXPECT_EQ(checks, 0) << "a check box acts on release";
    mouse(c, QEvent::MouseButtonRelease, box);
    EXPECT_EQ(checks, 1);
    // The box started checked (value 1), so one click unchecks it.
    EXPECT_FALSE(gusty.Value());

    // A scroll bar's arrow moves it one line per click.
    auto& pages = w->get<ScrollBar>("Pages");
    int page_changes = 0;
    pages.on_value_changed = [&](RangeControl&) { ++page_changes; };
    const qt::Bar bar = qt::range_bar(pages, nullptr);
    // The centre of the add-line arrow, moved into content coordinates by the bar's position.
    const QPoint down = qt::style().subControlRect(QStyle::CC_ScrollBar, &bar.opt, QStyle::SC_ScrollBarAddLine).center() +
                        QPoint(pages.Left(), pages.Top());
    mouse(c, QEvent::MouseButtonPress, down);
    mouse(c, QEvent::MouseButtonRelease, down);
    // From 0 to 1, one line; the maximum is 2.
    EXPECT_EQ(pages.Value(), 1);
    EXPECT_EQ(page_changes, 1);
}

TEST_F(QtViewTest, AButtonHeldDownLooksDownOnlyWhileThePointerIsOverIt)
{
    auto w = show_sample();
    view->sync();
    QWidget& c = content(*w);
    // One push button and one bevel button.
    for (const char* name : {"OK", "Play"}) {
        SCOPED_TRACE(name);
        const Control& button = *w->find(name);
        const QRect area(button.Left(), button.Top(), button.Width(), button.Height());
        const QPoint middle = area.center();
        // Syncs first, then crops the button's rectangle out of the content grab.
        auto look = [&] {
            view->sync();
            return c.grab().toImage().copy(area).convertToFormat(QImage::Format_RGB32);
        };
        // The pointer rests on the button first, so `up` is its hover look, not its idle look.
        mouse(c, QEvent::MouseMove, middle);
        const QImage up = look(); // under the pointer, not pressed
        mouse(c, QEvent::MouseButtonPress, middle);
        const QImage held = look();
        EXPECT_NE(held, up);
        // Moves 60 pixels beyond the bottom-right corner while the button is still held.
        mouse(c, QEvent::MouseMove, QPoint(area.right() + 60, area.bottom() + 60));
        EXPECT_EQ(look(), up) << "dragged off it";
        mouse(c, QEvent::MouseMove, middle);
        EXPECT_EQ(look(), held) << "back over it";
        mouse(c, QEvent::MouseButtonRelease, middle);
        EXPECT_EQ(look(), up) << "released";
    }
}

TEST_F(QtViewTest, TheScrollBarsOfListsAndTextAreasMoveTheModelsScrollPosition)
{
    auto w = show_sample();
    auto& types = w->get<ListBox>("Types");
    auto& notes = w->get<TextArea>("Notes");
    int list_changes = 0;
    types.on_change = [&](ListBox&) { ++list_changes; };
    view->sync();
    QWidget& c = content(*w);
    // Unlike a plain scroll bar, a list's or text area's bar sits inside the control, so its
    // origin is added as well as the control's position.
    const auto arrow = [](const Control& ctl, const qt::Bar& bar) {
        return qt::style().subControlRect(QStyle::CC_ScrollBar, &bar.opt, QStyle::SC_ScrollBarAddLine).center() +
               bar.origin + QPoint(ctl.Left(), ctl.Top());
    };

    // The list's bar: one row down; a press on the first row shown then selects the second row.
    const qt::ListLayout lay = qt::list_layout(types);
    // Without a bar there would be no arrow to press.
    ASSERT_TRUE(lay.scroll_bar) << "the sample's rows do not all fit";
    const QPoint down = arrow(types, qt::list_bar(types, lay, nullptr));
    mouse(c, QEvent::MouseButtonPress, down);
    mouse(c, QEvent::MouseButtonRelease, down);
    EXPECT_EQ(types.scroll().value(), 1);
    EXPECT_EQ(list_changes, 0) << "scrolling selects nothing";
    // After scrolling by one row, the first row shown is index 1, so a press there must select it.
    const QPoint first_shown(types.Left() + 20, types.Top() + lay.rows.top() + lay.row_height / 2);
    mouse(c, QEvent::MouseButtonPress, first_shown);
    mouse(c, QEvent::MouseButtonRelease, first_shown);
    EXPECT_EQ(types.ListIndex(), 1);
    EXPECT_EQ(list_changes, 1);

    // The text area's bar: a line of text down, kept by the model.
    std::string long_text;
    // Twenty short lines, each ended by a carriage return, so the text overflows the 120-pixel
    // area.
    for (int i = 0; i < 20; ++i)
        long_text += "Line " + std::to_string(i) + "\r";
    // Set through the event loop, as the program's own handlers would.
    loop().dispatch([&] { notes.set_text(long_text); });
    view->sync();
    const qt::TextLayout text = qt::text_layout(notes);
    ASSERT_GT(text.max_scroll, 0) << "the sample's text does not overflow";
    const QPoint text_down = arrow(notes, qt::text_bar(notes, text, nullptr));
    mouse(c, QEvent::MouseButtonPress, text_down);
    mouse(c, QEvent::MouseButtonRelease, text_down);
    // One line's step, clamped at the end: with a line step of 16 and a max_scroll of 10, the
    // value must be 10.
    EXPECT_EQ(notes.scroll().value(), std::min(text.max_scroll, notes.scroll().line()));
    EXPECT_GT(notes.scroll().value(), 0);
}

// ---------------------------------------------------------------- keys and menus

TEST_F(QtViewTest, KeysReachTheModelWithMacCodes)
{
    struct Case {
        int qt_key;
        QString qt_text;
        int code;
        std::string text;
    };
    // Each case gives the Qt key and text sent, and the code and text the model must receive.
    const Case cases[] = {
        {Qt::Key_Backspace, "\b", 51, "\x08"},
        {Qt::Key_Delete, "\x7f", 51, "\x7f"}, // a PC keyboard's Delete deletes as Backspace does
        {Qt::Key_Return, "\r", 36, "\r"},
        {Qt::Key_Left, "", 123, "\x1c"},
        {Qt::Key_Down, "", 125, "\x1f"},
        {Qt::Key_A, "a", 0, "a"},
        {Qt::Key_Period, ".", 47, "."},
        {Qt::Key_Space, " ", 49, " "},
        {Qt::Key_Tab, "\t", 48, "\t"},
    };
    auto w = show_sample();
    std::vector<std::string> typed;
    std::vector<bool> down_during_keydown;
    // The handler reads this by reference, so it is set before each press and names the key
    // expected to be down.
    int current_code = -1;
    w->on_key_down = [&](const std::string& k) {
        typed.push_back(k);
        down_during_keydown.push_back(keyboard().AsyncKeyDown(current_code));
        // Returning false leaves the key unhandled by the window.
        return false;
    };
    view->sync();
    QWidget& c = content(*w);
    for (const auto& k : cases) {
        typed.clear();
        down_during_keydown.clear();
        current_code = k.code;
        key(c, QEvent::KeyPress, k.qt_key, Qt::NoModifier, k.qt_text);
        // Exactly one KeyDown for each press.
        ASSERT_EQ(typed.size(), 1u) << k.code;
        EXPECT_EQ(typed[0], k.text) << k.code;
        EXPECT_TRUE(down_during_keydown[0]) << "key " << k.code << " is down while its KeyDown runs";
        key(c, QEvent::KeyRelease, k.qt_key, Qt::NoModifier, k.qt_text);
        // After the release the same code no longer reads as down.
        EXPECT_FALSE(keyboard().AsyncKeyDown(k.code)) << k.code;
    }
}

TEST_F(QtViewTest, MenuShortcutRunsTheEnablingPassBeforeItsCommand)
{
    struct Case {
        const char* what;
        bool enabled_by_pass;
        int expected_runs;
    };
    const Case cases[] = {
        {"an item the pass enables runs", true, 1},
        {"an item the pass leaves disabled does not", false, 0},
    };
    for (const auto& k : cases) {
        // Each case gets a new application, as its menu bar and handlers are its own.
        restart();
        // The item begins disabled, so only the enabling pass can make it runnable.
        MenuItem open{"FileOpen", "Open File", "O", false, false};
        app().menu_bar().menus.push_back(Menu{"FileMenu", "File", {open}});
        // The pass enables the item only in the case that asks for it.
        app().on_enable_menu_items = [&] {
            if (k.enabled_by_pass)
                app().menu_item("FileOpen")->set_enabled(true);
        };
        int runs = 0, keydowns = 0;
        app().menu_handlers["FileOpen"] = [&] {
            ++runs;
            return true;
        };
        auto w = show_sample();
        w->on_key_down = [&](const std::string&) {
            ++keydowns;
            return false;
        };
        view->sync();
        // Control-O, with the control character text Qt attaches to it.
        key(content(*w), QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, QStringLiteral("\x0f"));
        EXPECT_EQ(runs, k.expected_runs) << k.what;
        // Whether or not the command runs, the window never sees the key.
        EXPECT_EQ(keydowns, 0) << k.what << ": a menu shortcut is no KeyDown";
    }
}

// ---------------------------------------------------------------- the real-time driver

TEST_F(QtViewTest, OnceTimerFiresOnTheRealClock)
{
    auto tick = row(ControlKind::Timer, "Tick", 0, 0, 0, 0);
    // Fires once after 50 ms.
    tick.mode = 1;
    tick.period = 50;
    int fired = 0;
    auto w = open_window(sample_spec(), {tick}, [&](Control& c) {
        if (auto* t = dynamic_cast<Timer*>(&c))
            t->on_action = [&](Timer&) { ++fired; };
    });
    // Waits on the real clock, up to the 2 s default.
    EXPECT_TRUE(pump_until([&] { return fired > 0; }));
    // A further 50 ms would show any second firing.
    pump_briefly();
    EXPECT_EQ(fired, 1);
    // Once fired, its mode reads 0.
    EXPECT_EQ(w->get<Timer>("Tick").Mode(), 0);
}

// ---------------------------------------------------------------- windows

TEST_F(QtViewTest, ContentAreaStandsWhereTheModelPutsIt)
{
    // A menu with one item, so the menu bar has something to show when a case asks for it.
    app().menu_bar().menus.push_back(Menu{"FileMenu", "File", {MenuItem{"FileQuit", "Quit", "Q", true}}});
    struct Case {
        const char* what;
        bool menu_bar;
        QPoint at;
    };
    const Case cases[] = {
        {"without a menu bar", false, {200, 150}},
        {"with a menu bar above the content", true, {260, 180}},
    };
    for (const auto& k : cases) {
        WindowSpec spec = sample_spec();
        spec.menu_bar_visible = k.menu_bar;
        auto w = open_window(spec, {});
        int moved = 0;
        w->on_moved = [&] { ++moved; };
        // Shown and placed in the same dispatched call.
        loop().dispatch([&] {
            w->Show();
            w->set_position(k.at.x(), k.at.y());
        });
        pump_briefly();
        QWidget& c = content(*w);
        // The content's top-left lands on the point the model chose, with or without a menu bar
        // above it.
        EXPECT_EQ(c.mapToGlobal(QPoint(0, 0)), k.at) << k.what;
        EXPECT_EQ(c.size(), QSize(480, 240)) << k.what;
        EXPECT_EQ(moved, 0) << k.what << ": a move in code raises no Moved";

        // Moved by the window manager: the model learns the new place and hears Moved once.
        QWidget* top = view->window_widget(*w);
        // Moving the top-level widget directly, as a window manager would, not through the model.
        top->move(top->pos() + QPoint(30, 20));
        pump_until([&] { return moved > 0; }, 1000);
        EXPECT_EQ(moved, 1) << k.what;
        // The model's position follows by the same 30,20.
        EXPECT_EQ(QPoint(w->Left(), w->Top()), k.at + QPoint(30, 20)) << k.what;
        loop().dispatch([&] { w->Close(); });
    }
}

TEST_F(QtViewTest, AFloatingWindowCarriesNoMenuBar)
{
    app().menu_bar().menus.push_back(Menu{"FileMenu", "File", {MenuItem{"FileQuit", "Quit", "Q", true}}});
    WindowSpec spec = sample_spec();
    spec.frame = Frame::Floating;
    // No title, yet the menu bar is asked for.
    spec.title = "";
    spec.menu_bar_visible = true;
    auto w = open_window(spec, {});
    loop().dispatch([&] { w->Show(); });
    pump_briefly();
    QWidget* top = view->window_widget(*w);
    ASSERT_NE(top, nullptr);
    // No menu bar anywhere in the window, and the content starts at the window's own top-left.
    EXPECT_EQ(top->findChild<QMenuBar*>(), nullptr);
    EXPECT_EQ(content(*w).mapTo(top, QPoint(0, 0)), QPoint(0, 0));
    loop().dispatch([&] { w->Close(); });
}

TEST_F(QtViewTest, WindowShownAndHiddenInOneEventNeverAppears)
{
    // The window is built but not shown.
    auto w = open_window(sample_spec(), {});
    loop().dispatch([&] {
        w->Show();
        w->Hide();
    });
    const QWidget* top = view->window_widget(*w);
    // Passes either when no widget was ever made or when one exists but is hidden.
    EXPECT_TRUE(top == nullptr || !top->isVisible());
    // A later Show on its own still creates and shows the window.
    loop().dispatch([&] { w->Show(); });
    ASSERT_NE(view->window_widget(*w), nullptr);
    EXPECT_TRUE(view->window_widget(*w)->isVisible());
}

TEST_F(QtViewTest, PlacementCentresOnTheMainScreenAtFirstShowOnly)
{
    WindowSpec spec = sample_spec();
    spec.placement = Placement::MainScreen;
    auto w = open_window(spec, {});
    loop().dispatch([&] { w->Show(); });
    // The whole frame is centred: with whatever the window system put around a window seen earlier.
    const Screen& s = screen();
    const Margins& f = s.WindowFrame;
    // Centres the frame, not just the content: with AvailableWidth 1920 and one-pixel side frames,
    // (1920 - 480 - 2) / 2 + 1 = 720 from the available left.
    EXPECT_EQ(w->Left(), s.AvailableLeft + (s.AvailableWidth - 480 - f.left - f.right) / 2 + f.left);
    EXPECT_EQ(w->Top(), s.AvailableTop + (s.AvailableHeight - 240 - f.top - f.bottom) / 2 + f.top);
    // A second Show after a move in code keeps the new place instead of centring again.
    loop().dispatch([&] {
        w->Hide();
        w->set_position(10, 30);
        w->Show();
    });
    EXPECT_EQ(QPoint(w->Left(), w->Top()), QPoint(10, 30));
    EXPECT_EQ(content(*w).mapToGlobal(QPoint(0, 0)), QPoint(10, 30));
}

TEST_F(QtViewTest, AWindowAtTheTopOfTheScreenShowsItsTitleAndMenuBarOnTheScreen)
{
    app().menu_bar().menus.push_back(Menu{"FileMenu", "File", {MenuItem{"FileQuit", "Quit", "Q", true}}});
    WindowSpec spec = sample_spec();
    spec.menu_bar_visible = true;
    auto w = open_window(spec, {});
    loop().dispatch([&] {
        // Asks for the very top-left corner of the screen.
        w->set_position(0, 0);
        w->Show();
    });
    pump_briefly();
    const QWidget* top = view->window_widget(*w);
    ASSERT_NE(top, nullptr);
    // The top-level's height beyond the content's is the menu bar the view adds.
    const int bar = top->height() - content(*w).height();
    ASSERT_GT(bar, 0);
    EXPECT_EQ(screen().MenuBarHeight, bar) << "the model knows the height of the bar the view draws";
    // What the window system puts above the window (a window manager's title bar; the offscreen
    // platform's border) is learnt once the window is framed, and the window moved down under it.
    const QRect inside = top->geometry(), outside = top->frameGeometry();
    // The margins the window system adds, as the difference between the inside geometry and the
    // frame geometry on each side.
    const Margins frame{inside.left() - outside.left(), inside.top() - outside.top(),
                        outside.right() - inside.right(), outside.bottom() - inside.bottom()};
    EXPECT_EQ(screen().WindowFrame, frame) << "the model knows what the window system put around it";
    // The content is pushed down by the frame's top and the menu bar, and right by the frame's
    // left, so both stay on the screen.
    EXPECT_EQ(QPoint(w->Left(), w->Top()), QPoint(frame.left, screen().AvailableTop + frame.top + bar));
    // The frame, with whatever border the window system adds, lies on the screen.
    EXPECT_GE(top->frameGeometry().top(), screen().AvailableTop);
    EXPECT_GE(top->frameGeometry().left(), screen().AvailableLeft);
}

// ---------------------------------------------------------------- a second start

// A second start, as another process makes it: on a thread of its own while this one serves, so
// the answer it waits for can come.
qt::HandOverResult second_start(const std::vector<std::filesystem::path>& files, const std::filesystem::path& server = {})
{
    // Runs the forwarding on another thread, capturing the files and the server path by value.
    auto started = std::async(std::launch::async, [=] { return qt::forward_to_running_instance(files, server).result; });
    // Turns this thread's loop for up to 10 s while the other thread waits, so the server
    // listening here can read the message and answer. get() then returns the result, waiting
    // further if the thread has not finished.
    pump_until([&] { return started.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return started.get();
}

// Runs on this thread with no files; an empty server path uses the default place, which the
// display test derives from the environment.
qt::HandOverResult first_start(const std::filesystem::path& server = {})
{
    return qt::forward_to_running_instance({}, server).result;
}

// A socket path of the test's own, in a folder of this process's that goes when it ends, with the
// lock files that starts leave beside their sockets.
std::filesystem::path test_socket(const char* what)
{
    namespace fs = std::filesystem;
    // Created on the first call and named after the process id; its destructor runs at process
    // exit and removes the folder with everything in it.
    static const struct Folder {
        fs::path path = fs::temp_directory_path() / ("aerolune-test-" + std::to_string(::getpid()));
        Folder() { fs::create_directories(path); }
        ~Folder()
        {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } folder;
    // Each test passes its own name, so tests do not share a socket.
    return folder.path / what;
}

TEST_F(QtViewTest, SecondStartHandsItsFilesOrAReopenToTheFirstAsTheSameBytes)
{
    const auto server = test_socket("hand-over");
    std::vector<std::string> events, opened;
    // Records each event's first argument and reports it unhandled.
    app().on_handle_apple_event = [&](const std::string& e, const std::string&, const std::string&) {
        events.push_back(e);
        return false;
    };
    // Records each opened document's full path, in order.
    app().on_open_document = [&](const FolderItem& f) { opened.push_back(f.AbsolutePath()); };

    ASSERT_EQ(first_start(server), qt::HandOverResult::Listening) << "the first start listens";
    // A name is whatever bytes the system allows: a newline, a space, Latin-1.
    const std::vector<std::string> names = {"/tmp/one.alf", "/tmp/two words.alf", "/tmp/with\nnewline.alf",
                                            "/tmp/caf\xe9.alf"};
    EXPECT_EQ(second_start({names.begin(), names.end()}, server), qt::HandOverResult::HandedOver);
    // Waits until the instance has opened all four, then compares them in order.
    ASSERT_TRUE(pump_until([&] { return opened.size() == names.size(); }));
    EXPECT_EQ(opened, names);
    // A start with no files hands over too, and is delivered to the instance as a second event.
    EXPECT_EQ(second_start({}, server), qt::HandOverResult::HandedOver);
    ASSERT_TRUE(pump_until([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"odoc", "rapp"}));
    // The listening instance lives as long as the process; this one ends with the test.
    qt::end_instance(server);
}

TEST_F(QtViewTest, ARunningInstanceThatDoesNotAnswerIsNotTakenForOneThatTookTheFiles)
{
    const auto server = test_socket("mute");
    ASSERT_EQ(first_start(server), qt::HandOverResult::Listening);
    // Without this thread's event loop turning, its server is as still as a stopped process: the
    // system accepts the connection and buffers the message, and no answer comes.
    QElapsedTimer waited;
    waited.start();
    // Called on this thread directly, so this thread's loop cannot turn while the call waits.
    EXPECT_EQ(qt::forward_to_running_instance({"/tmp/one.alf"}, server).result, qt::HandOverResult::NoAnswer);
    EXPECT_GE(waited.elapsed(), 1900) << "it waits its 2 s before it gives up";
    qt::end_instance(server);
}

// A socket file as an instance that died leaves it: bound, then closed without being removed.
void leave_dead_socket(const std::filesystem::path& socket)
{
    // Binding creates the socket file; closing without listen or unlink leaves a file nobody
    // answers on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The address is zeroed first and at most one byte less than the buffer is copied, so the path
    // stays terminated.
    std::strncpy(a.sun_path, socket.c_str(), sizeof a.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0) << std::strerror(errno);
    ::close(fd);
}

// Two starts at once that both find a socket an instance that died left: the one that looks second
// waits for the first to listen, and hands its files over to it, instead of taking the first's live
// socket for the dead one and listening in its place.
TEST_F(QtViewTest, AStartWaitsForAnotherStartToListenAndHandsItsFilesToIt)
{
    namespace fs = std::filesystem;
    const fs::path server = test_socket("two-starts");
    leave_dead_socket(server);
    // The first start has looked at the socket, found nobody there, and taken the instance's lock.
    const qt::InstanceLock first(server);
    ASSERT_EQ(first.state(), qt::InstanceLock::State::Held);

    // The second start runs on its own thread, where it can block.
    auto second = std::async(std::launch::async, [=] { return qt::forward_to_running_instance({"/tmp/x.alf"}, server).result; });
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the second start neither listens nor removes the socket while another holds the lock";
    // The dead socket file is still in place while the second start waits.
    EXPECT_TRUE(fs::is_socket(server));

    // The first takes the dead socket's place and listens.
    std::vector<std::vector<fs::path>> taken;
    // Only after removing the stale socket does the first one listen at the same path.
    ASSERT_TRUE(qt::remove_stale_socket(server));
    // Every hand-over the server reads is collected as one list of files.
    auto instance = qt::HandOverServer::listen_at(server, ::geteuid(), [&](std::vector<fs::path> files) {
        taken.push_back(std::move(files));
    });
    ASSERT_TRUE(instance);
    // No Qt loop serves this server, so the test drives it by hand: every 5 ms it accepts pending
    // connections and reads each one until the second start finishes.
    while (second.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        const auto now = std::chrono::steady_clock::now();
        instance->accept_pending(now);
        for (const auto& c : instance->connections())
            instance->read(c.id, now);
    }
    EXPECT_EQ(second.get(), qt::HandOverResult::HandedOver);
    EXPECT_EQ(taken, (std::vector<std::vector<fs::path>>{{"/tmp/x.alf"}}));
    EXPECT_TRUE(fs::is_socket(server)) << "the first instance's socket is still there";
}

// A copy that has begun to quit would open a file handed to it and then end, the file's set
// playing nowhere, or leave the start unanswered. It takes no more, and a start meanwhile waits
// for its end (here: the test ends the instance as the process's end would), then is the one
// instance, with its own file to open and the settings the quit wrote to read.
TEST_F(QtViewTest, ACopyThatHasBegunToQuitTakesNoHandOverAndAStartWaitsToRunAsTheOneCopy)
{
    namespace fs = std::filesystem;
    const fs::path server = test_socket("quitting");
    struct Case {
        const char* what;
        std::function<void()> begin;
    };
    // Quit is started once through the loop and once as the termination signal would start it.
    const Case cases[] = {
        {"the Quit command", [] { loop().dispatch([] { app().Quit(); }); }},
        {"a termination signal", [] { app().deliver_termination(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each way of quitting gets a new application.
        restart(); // a copy of its own for each way of quitting
        std::vector<std::string> opened;
        app().on_open_document = [&](const FolderItem& f) { opened.push_back(f.AbsolutePath()); };
        ASSERT_EQ(first_start(server), qt::HandOverResult::Listening);
        c.begin(); // the quit sequence itself is still to run
        // symlink_status does not follow links, so this checks that no entry of any kind remains
        // at the path.
        EXPECT_FALSE(fs::exists(fs::symlink_status(server))) << "the socket goes as the quit begins";

        const auto start = [=] {
            // A start that hands over one file, with two timeouts of its own.
            return qt::start_at(server, qt::hand_over_messages({"/tmp/late.alf"}), ::geteuid(), {},
                                {std::chrono::milliseconds(2000), std::chrono::milliseconds(60000)});
        };
        auto second = std::async(std::launch::async, start);
        // The quit must finish while the start on the other thread is still waiting.
        EXPECT_TRUE(pump_until([] { return app().quit_done(); })) << "the quit ran";
        // Still waiting 300 ms after the quit finished, while the instance has not ended.
        EXPECT_EQ(second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
            << "the start waits while the quitting copy lives";
        // Ending the instance releases its place, so the waiting start can go on.
        qt::end_instance(server);
        ASSERT_EQ(second.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        qt::Start started = second.get();
        // The waiting start becomes the instance itself, holds the lock and listens at the same
        // path.
        EXPECT_EQ(started.as, qt::Start::As::Instance) << started.why;
        EXPECT_EQ(started.lock.state(), qt::InstanceLock::State::Held);
        EXPECT_TRUE(fs::is_socket(server)) << "the start that waited listens";
        pump_briefly();
        // The quitting application never received the late file.
        EXPECT_TRUE(opened.empty()) << "the quitting copy opened nothing";
    }
}

// Should a quit be called off (CancelClose), the copy is still the instance: it listens again.
TEST_F(QtViewTest, AQuitCalledOffTakesHandOversAgain)
{
    const auto server = test_socket("called-off");
    std::vector<std::string> opened;
    app().on_open_document = [&](const FolderItem& f) { opened.push_back(f.AbsolutePath()); };
    // Returning true from CancelClose calls the quit off.
    app().on_cancel_close = [] { return true; };
    ASSERT_EQ(first_start(server), qt::HandOverResult::Listening);
    loop().dispatch([] { app().Quit(); });
    // The socket goes as the quit begins, even though it is later called off.
    EXPECT_FALSE(std::filesystem::exists(server));
    ASSERT_TRUE(pump_until([] { return !app().quitting(); })) << "the quit was called off";
    // A new start hands over again, so the instance is listening once more.
    EXPECT_EQ(second_start({"/tmp/after.alf"}, server), qt::HandOverResult::HandedOver);
    ASSERT_TRUE(pump_until([&] { return opened.size() == 1; }));
    qt::end_instance(server);
}

TEST_F(QtViewTest, AMalformedMessageOpensNothingAndTheInstanceGoesOnServing)
{
    const auto server = test_socket("junk");
    std::vector<std::string> opened;
    int events = 0;
    app().on_handle_apple_event = [&](const std::string&, const std::string&, const std::string&) {
        ++events;
        return false;
    };
    app().on_open_document = [&](const FolderItem& f) { opened.push_back(f.AbsolutePath()); };
    ASSERT_EQ(first_start(server), qt::HandOverResult::Listening);
    // Three malformed messages: one in text, 70000 0xff bytes, and one with a header line followed
    // by binary.
    for (const QByteArray& junk : {QByteArrayLiteral("open\n/tmp/x.alf\n\n"), QByteArray(70000, '\xff'),
                                   QByteArrayLiteral("aerolune hand-over 1\n\0\0\0\1\0\0\0\5x.alf")}) {
        // The client runs on another thread while this one pumps the server's loop; it captures
        // junk and server by reference, which stay alive until get() below returns.
        auto sent = std::async(std::launch::async, [&] {
            QLocalSocket s;
            s.connectToServer(QString::fromStdString(server.string()));
            if (!s.waitForConnected(2000))
                return false;
            s.write(junk);
            s.waitForBytesWritten(2000);
            // Waits for the instance to hang up.
            s.waitForDisconnected(2000); // refused: the instance hangs up
            // Passes only if the connection is closed and nothing came back.
            return s.state() == QLocalSocket::UnconnectedState && s.bytesAvailable() == 0;
        });
        pump_until([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
        EXPECT_TRUE(sent.get()) << "no answer, and the connection closed";
    }
    pump_briefly();
    EXPECT_TRUE(opened.empty());
    // None of the messages opened a file or raised an event.
    EXPECT_EQ(events, 0);
    // The instance still takes a well-formed hand-over after the malformed ones.
    EXPECT_EQ(second_start({"/tmp/after.alf"}, server), qt::HandOverResult::HandedOver);
    ASSERT_TRUE(pump_until([&] { return opened.size() == 1; }));
    qt::end_instance(server);
}

// ---------------------------------------------------------------- names as the system gives them

TEST_F(QtViewTest, CommandLineNamesAreTheBytesTheSystemGave)
{
    // Relative names are resolved against this folder.
    const std::filesystem::path here = std::filesystem::current_path();
    std::string latin1 = "caf\xe9.alf", newline = "with\nnewline.alf";
    std::string absolute = "/tmp/../tmp/./x.alf", option = "-platform", empty;
    char program[] = "aerolune";
    // The empty name and the option are given alongside the file names, with a terminating null
    // the count of 6 leaves out.
    char* argv[] = {program, latin1.data(), option.data(), newline.data(), absolute.data(), empty.data(), nullptr};
    // Relative names gain the current folder and keep their bytes, the absolute name loses its dot
    // segments, and the option and the empty name are dropped; the name after the option is still
    // taken as a file.
    EXPECT_EQ(qt::command_line_files(6, argv),
              (std::vector<std::filesystem::path>{here / "caf\xe9.alf", here / "with\nnewline.alf", "/tmp/x.alf"}));
}

TEST_F(QtViewTest, TextsShowNamesThatAreNoUtf8AsLatin1)
{
    struct Case {
        std::string bytes;
        QString shown;
    };
    // Valid UTF-8 is decoded as such, bytes that are not UTF-8 are read as Latin-1, and an encoded
    // surrogate becomes one replacement character.
    const Case cases[] = {
        {"zen garden", QStringLiteral("zen garden")},
        {"caf\xc3\xa9", QStringLiteral("caf\u00e9")},                 // UTF-8
        {"caf\xe9", QStringLiteral("caf\u00e9")},                      // Latin-1, as the system may hold it
        {"\"caf\xe9.alf\" could", QStringLiteral("\"caf\u00e9.alf\" could")}, // in a message
        {"\xed\xa0\x80", QString(QChar::ReplacementCharacter)},       // a surrogate is no character
    };
    for (const Case& c : cases)
        EXPECT_EQ(qt::display_text(c.bytes), c.shown) << c.bytes;
}

TEST_F(QtViewTest, ANameQtGivesBackWithReplacementCharactersIsTheFileItShowed)
{
    namespace fs = std::filesystem;
    // A folder of this process's own, emptied and made again.
    const fs::path dir = fs::temp_directory_path() / ("aerolune-names-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "twins");
    // Two names that look alike once decoded, and in twins two Latin-1 names that Qt shows the
    // same way.
    for (const fs::path& f : {dir / "caf\xe9.alf", dir / "caf\xc3\xa9.alf", dir / "twins" / "a\xe9.alf",
                              dir / "twins" / "a\xe8.alf"})
        std::ofstream(f) << "x";
    struct Case {
        fs::path shown_as; // the name Qt shows, back in bytes
        fs::path meant;
    };
    const Case cases[] = {
        {dir / "caf\xe9.alf", dir / "caf\xe9.alf"},
        {dir / "caf\xc3\xa9.alf", dir / "caf\xc3\xa9.alf"},
        {dir / "new\xe9.alf", dir / "new\xef\xbf\xbd.alf"},        // no such file: the name typed
        {dir / "twins" / "a\xe9.alf", dir / "twins" / "a\xef\xbf\xbd.alf"}, // two such: none is guessed
    };
    for (const Case& c : cases) {
        // Decodes the bytes as Qt does for file names, turning bytes that are not UTF-8 into
        // replacement characters.
        const QString from_qt = QFile::decodeName(QByteArray::fromStdString(c.shown_as.native()));
        // A unique file on disk is found again by its original bytes; with no match or two
        // matches, the replacement character is kept as its UTF-8 bytes.
        EXPECT_EQ(qt::local_path(from_qt), c.meant) << c.shown_as;
    }
    fs::remove_all(dir);
}

// ---------------------------------------------------------------- the system ends the program

TEST_F(QtViewTest, TheSystemEndingTheProgramClosesARealDialogAndTheQuitFollows)
{
    struct Case {
        const char* dialog;
        std::function<void()> open;
        // When set, a Qt message box opens over the file dialog.
        bool inner_box; // Qt's own box over the file dialog, as its "replace?" question
    };
    FileDialogOptions options;
    options.title = "Chimes";
    const Case cases[] = {
        {"message box", [] { MsgBox("\"caf\xe9.alf\" could not be opened."); }, false},
        {"open dialog", [&] { EXPECT_FALSE(GetOpenFolderItem(options)); }, false},
        {"save dialog", [&] { EXPECT_FALSE(GetSaveFolderItem(options)); }, false},
        {"save dialog asking", [&] { EXPECT_FALSE(GetSaveFolderItem(options)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Each dialog gets a new application, so each quit starts fresh.
        restart();
        bool closed_by_hand = false;
        std::vector<std::string> log;
        app().on_close = [&] { log.push_back("app Close"); };
        if (c.inner_box)
            QTimer::singleShot(100, qApp, [] {
                QMessageBox box(QMessageBox::Warning, QStringLiteral("Save"), QStringLiteral("Replace it?"),
                                QMessageBox::Yes | QMessageBox::No);
                box.exec();
            });
        // As the signal is read: in the dialog's own event loop.
        QTimer::singleShot(300, qApp, [] { app().deliver_termination(); });
        // At 8 s it rejects every visible dialog and marks the case, which the check below then
        // fails.
        QTimer fallback; // a dialog the termination left open must fail the test, not hang it
        fallback.setSingleShot(true);
        QObject::connect(&fallback, &QTimer::timeout, qApp, [&] {
            closed_by_hand = true;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                    d->done(QDialog::Rejected);
        });
        fallback.start(8000);
        // The dialog runs inside the handler; the handler must carry on once the dialog is closed.
        loop().dispatch([&] {
            c.open();
            log.push_back("handler goes on");
        });
        EXPECT_FALSE(closed_by_hand);
        EXPECT_TRUE(pump_until([] { return app().quit_done(); }));
        // The handler finishes before the application's Close runs.
        EXPECT_EQ(log, (std::vector<std::string>{"handler goes on", "app Close"}));
    }
}

// The environment variables a test changes, put back as they were when it ends.
class SavedEnvironment {
public:
    // For each name, keeps its value, or keeps the fact that it was unset.
    explicit SavedEnvironment(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            saved_.emplace_back(n, qEnvironmentVariableIsSet(n) ? std::optional<QByteArray>(qgetenv(n)) : std::nullopt);
    }
    // Puts back each saved value, and unsets a variable that had none.
    ~SavedEnvironment()
    {
        for (const auto& [name, value] : saved_)
            value ? qputenv(name, *value) : qunsetenv(name);
    }

private:
    // Names as given; string literals in this file, which outlive the object.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// One instance per login session and display: a start on the display of a running instance hands
// it over; a start on another display, whose user cannot see that instance, runs as its own.
TEST_F(QtViewTest, EachDisplayOfASessionHasAnInstanceOfItsOwn)
{
    SavedEnvironment saved{"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "TMPDIR"};
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("aerolune-session-" + std::to_string(::getpid()));
    const fs::path runtime = root / "run", temp = root / "tmp";
    fs::remove_all(root);
    fs::create_directories(runtime);
    fs::create_directories(temp);
    // Mode 0700: only the owner can enter the session folder.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace); // the session's, the user's alone
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.native()));
    qputenv("TMPDIR", QByteArray::fromStdString(temp.native()));
    // With WAYLAND_DISPLAY gone, DISPLAY alone decides which instance a start belongs to.
    qunsetenv("WAYLAND_DISPLAY");
    // Lists the socket entries in a folder; the error_code form gives an empty list when the
    // folder is missing.
    const auto sockets = [](const fs::path& folder) {
        std::vector<fs::path> found;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_socket())
                found.push_back(it->path());
        return found;
    };

    struct Start {
        const char* display;
        bool handed_over;
    };
    // Four displays listen: :91, :92, localhost:10.0 and the path-like name; a screen of :91 and
    // unix:92 hand over to existing instances.
    const Start starts[] = {
        {":91", false},
        {":92", false}, // another display: not swallowed by the instance on :91
        {":91", true},
        {":92", true},
        {":91.0", true}, // a screen of the display on :91
        {"unix:92", true},
        {"localhost:10.0", false},
        {"../../../tmp/x", false}, // a display name cannot lead the socket out of the folder
    };
    for (const Start& s : starts) {
        qputenv("DISPLAY", s.display);
        // Uses the default socket place, which these environment variables decide.
        EXPECT_EQ(s.handed_over ? second_start({}) : first_start(),
                  s.handed_over ? qt::HandOverResult::HandedOver : qt::HandOverResult::Listening)
            << s.display;
    }
    // One socket per listening display, in the session folder.
    const std::vector<fs::path> in_session = sockets(runtime);
    EXPECT_EQ(in_session.size(), 4u);
    for (const fs::path& socket : in_session)
        EXPECT_EQ(socket.filename().string().find(".."), std::string::npos) << socket;

    // Without a session folder, a folder of the user's own in the temporary folder holds the socket.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("DISPLAY", ":93");
    EXPECT_EQ(first_start(), qt::HandOverResult::Listening);
    const fs::path own = temp / ("aerolune-" + std::to_string(::getuid()));
    // The user's folder is created with mode 0700.
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    const std::vector<fs::path> in_temp = sockets(own);
    EXPECT_EQ(in_temp.size(), 1u);

    // Each instance's socket goes as it ends.
    for (const auto& folder : {in_session, in_temp})
        for (const fs::path& socket : folder)
            qt::end_instance(socket);
    EXPECT_TRUE(sockets(runtime).empty());
    EXPECT_TRUE(sockets(own).empty());
    fs::remove_all(root);
}

// What a first start finds at its socket's place: nothing, or what an instance that died left, and
// it listens there until it ends; anything else is no instance's and is left alone, and the start
// runs on its own.
TEST_F(QtViewTest, AStartListensWhereNothingOrADeadInstancesSocketIsAndRunsAloneBesideAnythingElse)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> leave;
        qt::HandOverResult first;
    };
    // An empty place or a dead socket lets the start listen; a plain file is left alone and the
    // start runs without a socket.
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, qt::HandOverResult::Listening},
        {"a socket nobody listens on", leave_dead_socket, qt::HandOverResult::Listening},
        {"a plain file", [](const fs::path& p) { std::ofstream(p) << "x"; }, qt::HandOverResult::Unguarded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path server = test_socket("place");
        // The same name serves every case, so anything a previous case left there is cleared
        // first.
        fs::remove(server);
        c.leave(server);
        // The entry type before the start, to show that a plain file stays as it was.
        const fs::file_status left = fs::symlink_status(server);
        const qt::HandOver first = qt::forward_to_running_instance({}, server);
        ASSERT_EQ(first.result, c.first) << first.why;
        if (c.first == qt::HandOverResult::Listening) {
            EXPECT_EQ(second_start({"/tmp/x.alf"}, server), qt::HandOverResult::HandedOver);
            qt::end_instance(server);
            // After the instance ends, nothing remains at the path.
            EXPECT_FALSE(fs::exists(fs::symlink_status(server))) << "its socket went with it";
        } else {
            // The reason given names the path that was found occupied.
            EXPECT_NE(first.why.find(server.string()), std::string::npos) << first.why;
            EXPECT_EQ(fs::symlink_status(server).type(), left.type()) << "left as it was";
        }
        // Clears the place for the next case.
        fs::remove(server);
    }
}

} // namespace
