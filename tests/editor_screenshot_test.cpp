// A picture of the editor as the view draws it, for a person to look at: build/test-output/editor.png;
// and the view's fonts, which keep every label of the editor and its Setweaver info window whole.
#include "editor_fixture.h"

#include "core/info_windows.h"
#include "platform/qt/paint.h"
#include "platform/qt/pictures.h"
#include "platform/qt/qt_view.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>

namespace {

class EditorScreenshot : public EditorTest {
protected:
    // The Qt application and the picture probe are set up before EditorTest::SetUp runs; the
    // output folder is made after it, along with any missing parent folders.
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
    // The pointer is moved onto key 40 and pressed there, and it is released only after the
    // picture is saved, so the picture shows the key held down.
    auto [x, y] = OnKey(40);
    Move(x, y);
    Press(x, y); // key 40 held down
    const QString path = QStringLiteral(AEROLUNE_TEST_OUTPUT "/editor.png");
    ASSERT_TRUE(plat::qt::save_screenshot(*userwin, path));
    EXPECT_EQ(QImage(path).size(), QSize(userwin->Width(), userwin->Height()));
    Release(x, y);
}

TEST_F(EditorScreenshot, EveryLabelShowsItsTextWhole)
{
    for (const plat::Window* w : {static_cast<plat::Window*>(&userwin.get()), static_cast<plat::Window*>(&infowindow.get())})
        for (const auto& c : w->controls()) {
            const auto* t = dynamic_cast<const plat::StaticText*>(c.get());
            if (!t || t->Text().empty())
                continue;
            const QRect r(0, 0, t->Width(), t->Height());
            // A TextAlign of 1 measures the label centred; any other value measures it
            // left-aligned. Both are measured from the top.
            int flags = Qt::AlignTop | (t->TextAlign == 1 ? Qt::AlignHCenter : Qt::AlignLeft);
            if (t->Multiline)
                flags |= Qt::TextWordWrap;
            // Carriage returns become line feeds so that Qt measures each line break.
            const QString text = QString::fromStdString(t->Text()).replace(QChar('\r'), QChar('\n'));
            // The text is measured in the font that fit_font picks for this rectangle and these
            // flags. The resulting bounding box must fit inside the label's width and height.
            const QRect need = QFontMetrics(plat::qt::fit_font(plat::qt::qfont(t->font), text, r, flags)).boundingRect(r, flags, text);
            EXPECT_LE(need.width(), r.width()) << w->Title() << " " << t->name();
            EXPECT_LE(need.height(), r.height()) << w->Title() << " " << t->name();
        }
}

} // namespace
