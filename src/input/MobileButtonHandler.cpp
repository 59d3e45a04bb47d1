#include "input/MobileButtonHandler.h"

#include "engine/Core.h"
#include "engine/Registration.h"
#include "engine/Ui.h"
#include "input/InputController.h"

using namespace engine;

KESTRAVA_REGISTER(MobileButtonHandler)

void MobileButtonHandler::awake() {
    auto* trigger = getComponent<EventTrigger>();
    if (!trigger) {
        log::warning("MobileButtonHandler on '" + gameObject().name + "' needs an EventTrigger on the same object");
        return;
    }
    Ref<MobileButtonHandler> self(this);
    trigger->addListener(EventTriggerType::PointerDown, [self](const PointerEventData&) {
        if (MobileButtonHandler* h = self.get()) h->OnButtonDown();
    });
    trigger->addListener(EventTriggerType::PointerUp, [self](const PointerEventData&) {
        if (MobileButtonHandler* h = self.get()) h->OnButtonUp();
    });
}

void MobileButtonHandler::start() {
    inputController = Ref<GameObject>(&InputController::GetInputController()->gameObject());
}

void MobileButtonHandler::OnButtonDown() {
    if (GameObject* o = inputController.get()) o->sendMessage("OnDown" + inputName);
}

void MobileButtonHandler::OnButtonUp() {
    if (GameObject* o = inputController.get()) o->sendMessage("OnUp" + inputName);
}
