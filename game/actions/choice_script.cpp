#include "game/actions/choice_script.h"

#include "engine/core/behaviour_registry.h"
#include "engine/core/label.h"
#include "engine/platform/store.h"

namespace game {

QV_BEHAVIOUR(ChoiceScript);

void ChoiceScript::describe(engine::Fields& f) {
    f.objects("gbj", gbj);
    f.objects("gvib", gvib);
    f.field("roketbool", roketbool);
    f.field("roketbool2", roketbool2);
    f.field("b", b);
    f.field("quantity_help", quantity_help);
    f.objects("quantity_text", quantity_text);
    f.object("newrocket", newrocket);
    f.object("newrocket2", newrocket2);
}

void ChoiceScript::showStock(engine::Object* label, int stock) {
    if (!label) return;
    auto* l = label->get<engine::Label>();
    if (!l) return;
    if (stock != 0) {
        l->text = std::to_string(stock);
        l->fontSize = 30;
    } else {
        l->text = "+";
        l->fontSize = 64;
    }
}

void ChoiceScript::start() {
    for (int i = 0; i < 5; ++i) {
        gvib[size_t(i)] = find("g" + std::to_string(i));
        const std::string key = "quantity" + std::to_string(i);
        if (store().has(key)) {
            quantity_help[size_t(i)] = store().getInt(key);
        } else {
            quantity_help[size_t(i)] = 3;
            store().setInt(key, 3);
            store().flush();
        }
        showStock(quantity_text[size_t(i)], quantity_help[size_t(i)]);
    }
}

}  // namespace game
