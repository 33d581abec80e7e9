// Pictures of what a user sees at start, for a person to look at: build/test-output/startup_*.png.
#include "program_fixture.h"

#include "app/startup_window.h"
#include "core/info_windows.h"
#include "platform/qt/pictures.h"
#include "platform/qt/qt_view.h"

#include <QDir>
#include <QImage>

namespace {

class StartScreenshots : public ProgramTest {
protected:
    void SetUp() override
    {
        plat::qt::ensure_app();
        plat::qt::install_picture_probe();
        ProgramTest::SetUp();
        QDir().mkpath(QStringLiteral(AEROLUNE_TEST_OUTPUT));
    }
    static void Save(const plat::Window& w, const char* file)
    {
        const QString path = QStringLiteral(AEROLUNE_TEST_OUTPUT "/") + QString::fromUtf8(file);
        ASSERT_TRUE(plat::qt::save_screenshot(w, path)) << file;
        EXPECT_EQ(QImage(path).size(), QSize(w.Width(), w.Height())) << file;
    }
};

TEST_F(StartScreenshots, TheStartUpWindowAndTheAboutWindowWithItsVersionLine)
{
    StartProgram();
    ASSERT_TRUE(StartUpWindow->Visible());
    Save(*StartUpWindow, "startup_window.png");
    AboutAerolune->Show();
    Save(*AboutAerolune, "startup_about.png");
}

} // namespace
