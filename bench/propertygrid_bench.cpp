// The inspector on a form of 500 components, offscreen: how long a selection change takes to fill the
// grid, and how long the grid takes to show a property write (the write itself included). Neither may grow
// with the number of components on the form: run with 100 and 500 components to compare.
#include "designer/skindocument.h"
#include "propedit/propertygrid.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace vorn;

namespace {

struct Skin {
    explicit Skin(int count)
    {
        registerLauncherClasses();
        for (int i = 0; i < count; ++i) {
            Component *c = i % 2 ? static_cast<Component *>(new TuURLButton(doc.form()))
                                 : static_cast<Component *>(new TuLable(doc.form()));
            c->setName(QStringLiteral("C%1").arg(i));
            static_cast<Control *>(c)->setParent(doc.form());
            items.push_back(c);
        }
        grid.setDocument(&doc);
        grid.resize(300, 700);
        grid.show();
    }
    SkinDocument doc;
    PropertyGrid grid;
    std::vector<Component *> items;
};

void BM_SelectionChange(benchmark::State &state)
{
    Skin skin(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        skin.grid.inspect({skin.items[i++ % skin.items.size()]});
        QApplication::processEvents();
    }
}

void BM_RefreshAfterWrite(benchmark::State &state)
{
    Skin skin(int(state.range(0)));
    Component *target = skin.items[1];
    skin.grid.inspect({target});
    int left = 0;
    for (auto _ : state) {
        skin.doc.setProperty({target}, QStringLiteral("Left"), ++left % 300);
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_SelectionChange)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAfterWrite)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
