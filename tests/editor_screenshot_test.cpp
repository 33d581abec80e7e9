// A picture of the editor as the view draws it, for a person to look at: build/test-output/editor.png.
#include "editor_fixture.h"

#include "platform/qt/pictures.h"
#include "platform/qt/qt_view.h"

#include <QDir>
#include <QImage>

namespace {

class EditorScreenshot : public EditorTest {
protected:
    void SetUp() override
    {
        plat::qt::ensure_app();
        plat::qt::install_picture_probe();
        EditorTest::SetUp();
        QDir().mkpath(QStringLiteral(AEROLUNE_TEST_OUTPUT));
    }
};

TEST_F(EditorScreenshot, KeyboardWithASetAndAPressedKey)
{
    ShowEditor();
    for (int note : {60, 63, 67, 70, 72, 24})
        ClickKey(note);
    auto [x, y] = OnKey(40);
    Move(x, y);
    Press(x, y); // key 40 held down
    const QString path = QStringLiteral(AEROLUNE_TEST_OUTPUT "/editor.png");
    ASSERT_TRUE(plat::qt::save_screenshot(*userwin, path));
    EXPECT_EQ(QImage(path).size(), QSize(userwin->Width(), userwin->Height()));
    Release(x, y);
}

} // namespace
