// The skin check of a form of 1,000 components (800 labels, 199 image buttons with four state pictures
// each, a server list), as the 问题 pane runs it after every burst of edits: it should stay well under a
// frame so that editing shows no lag. A (headless) application object runs, as in the editor, so the 800
// captions are measured too.
#include "framework/picturebudget.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/skincheck.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

using namespace vorn;

namespace {

QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::unique_ptr<TuForm> thousandComponents()
{
    registerLauncherClasses();
    auto form = newLauncherForm();
    form->setBounds(0, 0, 1600, 1200);
    const QByteArray picture = png(60, 30), other = png(61, 30);
    for (int i = 0; i < 1000; ++i) {
        Control *c;
        if (i == 0) {
            c = new TuTreeView(form.get());
        } else if (i % 5 == 0) {
            auto *b = i == 5 ? new TuStartBtton(form.get()) : new TuImageButton(form.get());
            for (ButtonPicture *p : {b->picture(), b->pictureHot(), b->pictureDown(), b->pictureDisabled()})
                p->setData(i % 25 == 0 ? other : picture);
            c = b;
        } else {
            auto *l = new TuLable(form.get());
            l->setCaption(QStringLiteral("标签 %1").arg(i));
            c = l;
        }
        c->setName(QStringLiteral("C%1").arg(i));
        c->setParent(form.get());
        // A grid whose cells overlap a little, so the overlap rule has work to do.
        c->setBounds((i % 25) * 62, (i / 25) * 29, 60, 30);
    }
    return form;
}

void BM_CheckThousandComponents(benchmark::State &state)
{
    const auto form = thousandComponents();
    const PictureBudget budget;
    size_t problems = 0;
    for (auto _ : state) {
        const auto found = checkSkin(*form, budget);
        problems = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["problems"] = double(problems);
}
BENCHMARK(BM_CheckThousandComponents)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
