// The image list editor on a copy of an image list: cutting wide pictures into tiles, a replace that keeps
// the old images when a file fails, deleting, exporting a grid, and writing back as one undo step.
#include "designer/formdesigner.h"
#include "designer/skindocument.h"
#include "framework/classbuilder.h"
#include "framework/imagelist.h"
#include "propedit/componenteditors.h"
#include "propedit/editorservices.h"
#include "propedit/imagelisteditor.h"
#include "skin/launcherform.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// The launcher palette has no image list; this one lives in the tests.
class TImageList : public CustomImageList {
    VORN_CLASS
public:
    using CustomImageList::CustomImageList;
};

// Built once on first call, naming the class and pointing to CustomImageList's info as its base.
const ClassInfo &TImageList::staticClassInfo()
{
    static const ClassInfo ci = ClassBuilder<TImageList>("TImageList", &CustomImageList::staticClassInfo()).build();
    return ci;
}

// Owns a temporary directory; make writes a solid w by h image of colour c there, with the
// lower-left pixel white, and returns its path, the suffix choosing the file format.
struct Files {
    QTemporaryDir dir;
    QString make(const char *name, int w, int h, QColor c = Qt::green)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        img.setPixel(0, h - 1, qRgb(255, 255, 255)); // the lower-left pixel is the transparent colour
        const QString path = dir.filePath(QString::fromLatin1(name));
        img.save(path);
        return path;
    }
};

// A document with one image list named Images1; every question is recorded and answered with
// answer, and every report is recorded. The destructor resets the services so no hook outlives the
// Editor it captures.
struct Editor {
    SkinDocument doc;
    TImageList *list = new TImageList(doc.form());
    std::vector<QString> questions;
    int answer = EditorServices::Yes;
    QStringList reports;
    Editor()
    {
        list->setName(QStringLiteral("Images1"));
        editorServices().ask = [this](QWidget *, const QString &text, int) {
            questions.push_back(text);
            return answer;
        };
        editorServices().report = [this](QWidget *, const QString &text) { reports << text; };
    }
    ~Editor() { editorServices() = {}; }
    // The write-back packs the images into one strip sized by the list's width and height and sets
    // it as the Images picture through the document, which is what makes writing back one undo
    // step.
    std::unique_ptr<ImageListEditor> open()
    {
        return std::make_unique<ImageListEditor>(*list, [this](const std::vector<QImage> &images) {
            ImageListImages strip;
            strip.width = list->width();
            strip.height = list->height();
            strip.setImages(images);
            doc.setPicture({list}, QStringLiteral("Images"), strip.strip());
        });
    }
};

} // namespace

TEST(ImageListEditor, WidePicturesAreCutIntoTilesWhenTheOperatorSaysSo)
{
    Files f;
    const QString wide = f.make("wide.bmp", 64, 16), odd = f.make("odd.bmp", 40, 16);
    Editor e;
    auto ed = e.open();
    // 64 is four times 16, so the operator is asked once and, answering Yes, gets four images.
    ASSERT_TRUE(ed->addFiles({wide}, false));
    EXPECT_EQ(ed->work().count(), 4);
    ASSERT_EQ(e.questions.size(), 1u);
    EXPECT_EQ(e.questions[0], QStringLiteral("是否将图片\"wide.bmp\"分割成4张独立的小图片?"));
    e.answer = EditorServices::No;
    // Answered No, the same picture goes in whole as one stretched image.
    ed->addFiles({wide}, false);
    EXPECT_EQ(ed->work().count(), 5);
    EXPECT_EQ(ed->work().info(4).placement, ImageInfo::Stretch);
    e.questions.clear();
    ed->addFiles({odd}, false); // 40 is no multiple of 16: one image, no question
    EXPECT_EQ(ed->work().count(), 6);
    EXPECT_TRUE(e.questions.empty());

    // Yes-to-all at the first of three pictures cuts them all without asking again.
    ed->clearAll();
    e.answer = EditorServices::YesToAll;
    ed->addFiles({wide, wide, wide}, false);
    // Three pictures of four tiles each give 12 images.
    EXPECT_EQ(ed->work().count(), 12);
    EXPECT_EQ(e.questions.size(), 1u);
}

TEST(ImageListEditor, AFailedReplaceKeepsTheOldImages)
{
    Files f;
    const QString a = f.make("a.bmp", 16, 16, Qt::red), b = f.make("b.bmp", 16, 16, Qt::blue);
    const QString broken = f.dir.filePath(QStringLiteral("broken.bmp"));
    {
        QFile file(broken);
        file.open(QIODevice::WriteOnly);
        file.write("BM not really");
    }
    Editor e;
    auto ed = e.open();
    ed->addFiles({a, a, a}, false);
    ed->selectRows({1});
    // The replace starts at row 1; with the broken file in the batch it fails with one report, and
    // not even b replaces anything.
    EXPECT_FALSE(ed->addFiles({b, broken}, true));
    EXPECT_EQ(e.reports.size(), 1);
    ASSERT_EQ(ed->work().count(), 3);
    EXPECT_EQ(ed->work().image(1).pixel(8, 8), QColor(Qt::red).rgb());
    // Alone, b replaces row 1, and the count stays 3.
    ASSERT_TRUE(ed->addFiles({b}, true));
    EXPECT_EQ(ed->work().count(), 3);
    EXPECT_EQ(ed->work().image(1).pixel(8, 8), QColor(Qt::blue).rgb());
}

TEST(ImageListEditor, DeleteExportAndWriteBackAsOneStep)
{
    Files f;
    Editor e;
    auto ed = e.open();
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    for (int i = 0; i < 5; ++i)
        ed->addFiles({f.make(qPrintable(QStringLiteral("c%1.bmp").arg(i)), 16, 16, colors[i])}, false);
    const QString grid = f.dir.filePath(QStringLiteral("grid.bmp"));
    // With no rows selected, the export writes all five images.
    ed->selectRows({});
    ASSERT_TRUE(ed->exportTo(grid));
    const QImage exported(grid);
    ASSERT_EQ(exported.size(), QSize(48, 32)); // five images: 3 across, 2 down
    // Cell (2,0) spans x 32 to 47 and holds the third colour, blue; cell (1,1) holds the fifth,
    // cyan; the unused cell (2,1) is filled with 255,0,255.
    EXPECT_EQ(exported.pixel(8 + 32, 8), QColor(Qt::blue).rgb());
    EXPECT_EQ(exported.pixel(8 + 16, 8 + 16), QColor(Qt::cyan).rgb());
    EXPECT_EQ(exported.pixel(8 + 32, 8 + 16), QColor(255, 0, 255).rgb()); // the sixth cell

    ed->selectRows({1, 2});
    // The current row moves to 1 without touching the selection of rows 1 and 2, green and blue.
    ed->list()->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    ed->deleteSelected();
    ASSERT_EQ(ed->work().count(), 3);
    EXPECT_EQ(ed->selectedRows(), std::vector<int>{1});
    EXPECT_EQ(ed->work().image(1).pixel(8, 8), QColor(Qt::yellow).rgb()); // the one that was fourth

    // Nothing reaches the list before "应用"; "应用" is one step; a cancel afterwards keeps it.
    EXPECT_EQ(e.list->count(), 0);
    EXPECT_TRUE(ed->applyButton()->isEnabled());
    ed->apply();
    EXPECT_EQ(e.list->count(), 3);
    EXPECT_EQ(e.doc.undoStack()->count(), 1);
    ed->reject();
    EXPECT_EQ(e.list->count(), 3);
    e.doc.undoStack()->undo();
    EXPECT_EQ(e.list->count(), 0);
}

TEST(ImageListEditor, SmallPicturesAreCentredAndTakeATransparentColourFromAPixel)
{
    Files f;
    Editor e;
    auto ed = e.open();
    ed->addFiles({f.make("small.bmp", 8, 8, Qt::blue)}, false);
    const ImageInfo &info = ed->work().info(0);
    // An 8 by 8 picture in a 16 by 16 cell is centred and spans 4 to 11, so pixel 8,8 is one of
    // its blue pixels; the transparent colour comes from its white lower-left pixel, kept without
    // alpha.
    EXPECT_EQ(info.placement, ImageInfo::Center);
    EXPECT_TRUE(info.mayFill && info.mayTransparent && info.mayPlacement);
    EXPECT_EQ(info.transparent, qRgb(255, 255, 255) & 0xFFFFFF); // its lower-left pixel
    EXPECT_EQ(qAlpha(ed->work().image(0).pixel(8, 8)), 255);
    // Picking that blue pixel makes it the transparent colour, so it turns fully transparent.
    ed->pickTransparent(QPoint(8, 8)); // a blue pixel of the centred picture
    EXPECT_EQ(ed->work().info(0).transparent, QColor(Qt::blue).rgb() & 0xFFFFFF);
    EXPECT_EQ(qAlpha(ed->work().image(0).pixel(8, 8)), 0);
}

TEST(ImageListEditor, TooLargeListsAreRefusedAndTheVerbOpensTheEditor)
{
    Editor e;
    registerImageListEditor();
    auto verbs = componentEditors().editorFor(e.list, nullptr);
    ASSERT_EQ(verbs->verbCount(), 1);
    EXPECT_EQ(verbs->verbCaption(0), QStringLiteral("编辑"));
    // A width of 300 is beyond the 256 named in the report, so edit refuses before any window
    // opens.
    e.list->setWidth(300);
    EXPECT_FALSE(ImageListEditor::edit(*e.list, nullptr, nullptr));
    EXPECT_EQ(e.reports, QStringList{QStringLiteral("图片长宽不可超过256")});
}

TEST(ImageListEditor, TheWindowOpensWithTheBoundsItLastClosedWith)
{
    Editor e;
    QRect closed;
    {
        auto ed = e.open();
        ed->setGeometry(120, 90, 700, 420);
        closed = ed->geometry();
        ed->reject(); // closed any way: Esc, the title bar's button, 取消 or 确定
    }
    auto again = e.open();
    // The second editor opens with the geometry the first one closed with.
    EXPECT_EQ(again->geometry(), closed);
}
