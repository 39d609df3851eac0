// The design-time editors on a form of many components, headless: the properties several selected
// components share (the intersection grows with the selection, never with the form), the properties
// manager's trees for a selection change, and one item write in collections of growing size, written
// through the document so that it is undoable (the step keeps only that item's values, so the time stays
// the same from 10 to 10,000 items; the goal is at most 0.5 ms).
#include "designer/skindocument.h"
#include "propedit/designtimeeditors.h"
#include "propedit/propertiesmanager.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"

#include <benchmark/benchmark.h>

using namespace vorn;

namespace {

struct Skin {
    explicit Skin(int count)
    {
        registerLauncherClasses();
        for (int i = 0; i < count; ++i) {
            auto *c = new TuLable(doc.form());
            c->setName(QStringLiteral("L%1").arg(i));
            c->setParent(doc.form());
            items.push_back(c);
        }
    }
    SkinDocument doc;
    std::vector<Persistent *> items;
};

void BM_SharedProperties(benchmark::State &state)
{
    Skin skin(500);
    const EditorSettings settings = designTimeSettings();
    const std::vector<Persistent *> selection(skin.items.begin(), skin.items.begin() + state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(componentProperties(selection, KindFilter::Properties, settings));
    state.SetComplexityN(state.range(0));
}

void BM_ManagerSelectionChange(benchmark::State &state)
{
    Skin skin(int(state.range(0)));
    const EditorSettings settings = designTimeSettings();
    PropertiesManager manager(settings);
    size_t i = 0;
    for (auto _ : state)
        manager.updateSelection({skin.items[i++ % skin.items.size()]});
}

void BM_CollectionItemWrite(benchmark::State &state)
{
    Skin skin(0);
    TEmbeddedFiles &files = *skin.doc.form()->embeddedFiles();
    for (int i = 0; i < state.range(0); ++i)
        files.add()->setPath(QStringLiteral("file%1.dat").arg(i));
    const EditorSettings settings = designTimeSettings(&skin.doc, nullptr);
    auto editors = componentProperties({files.item(0)}, KindFilter::Properties, settings);
    PropertyEditor *path = editors.front().get();
    int n = 0;
    for (auto _ : state)
        path->setValueText(QStringLiteral("renamed%1.dat").arg(n++ % 2)); // consecutive writes merge
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_SharedProperties)->Arg(1)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_ManagerSelectionChange)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectionItemWrite)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK_MAIN();
