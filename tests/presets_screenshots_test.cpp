// Pictures of the presets window's two forms as the view draws them, for a person to look at:
// build/test-output/presets_*.png.
#include "presets_fixture.h"

#include "platform/qt/pictures.h"
#include "platform/qt/qt_view.h"

#include <QDir>
#include <QImage>

namespace {

class PresetsScreenshots : public PresetsTest {
protected:
    void SetUp() override
    {
        plat::qt::ensure_app();
        plat::qt::install_picture_probe();
        PresetsTest::SetUp();
        QDir().mkpath(QStringLiteral(AEROLUNE_TEST_OUTPUT));
    }
    static void Save(const char* file)
    {
        const QString path = QStringLiteral(AEROLUNE_TEST_OUTPUT "/") + QString::fromUtf8(file);
        ASSERT_TRUE(plat::qt::save_screenshot(*Applet1, path)) << file;
        EXPECT_EQ(QImage(path).size(), QSize(Applet1->Width(), Applet1->Height())) << file;
    }
};

TEST_F(PresetsScreenshots, LargeAndSmallForms)
{
    Applet1->StartChimePlay();
    Applet1->ApplyLargeForm();
    Click(Applet1->BevelButton7()); // forest chimes, lit
    Click(Applet1->Check1());
    Applet1->Slider2().set_value(90);
    PointAt(Applet1->RingChime()); // the coloured chime under the pointer
    plat::loop().run_pending();
    Save("presets_large.png");

    PointAway(*Applet1);
    Click(Applet1->RingChime());
    Advance(90 * 4); // the light chase on deep wood
    Save("presets_large_light_chase.png");

    Advance(90 * 9);
    Click(Applet1->RingSmllChime());
    PointAway(*Applet1);
    plat::loop().run_pending();
    Save("presets_small.png");

    plat::app().menu_command("ControlsPause");
    plat::loop().run_pending();
    Save("presets_small_paused.png");
}

} // namespace
