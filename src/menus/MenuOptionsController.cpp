#include "menus/MenuOptionsController.h"

#include "ads/AdController.h"
#include "engine/Core.h"
#include "engine/Device.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Registration.h"
#include "engine/Render.h"
#include "engine/Tween.h"
#include "progress/StoredKeys.h"

using namespace engine;

KESTRAVA_REGISTER(MenuOptionsController)

namespace {
GameObject* objectOf(const Ref<GameObject>& r) { return r.get(); }
GameObject* objectOf(const Ref<Transform>& r) { return r ? &r->gameObject() : nullptr; }
GameObject* objectOf(const Ref<Camera>& r) { return r ? &r->gameObject() : nullptr; }
}  // namespace

// The x positions are laid out for a 3:2 screen; wider screens push them outwards.
void MenuOptionsController::start() {
    const Device& device = world().device();
    float factor = (static_cast<float>(device.screenWidth) / static_cast<float>(device.screenHeight)) / SCREEN_REFERENCE;
    buttonsRightX *= factor;
    buttonSelectX *= factor;
    buttonBackX *= factor;
    if (Transform* sns = buttonSNS.get()) {
        Vec3 p = sns->localPosition();
        sns->setLocalPosition({p.x * factor, p.y, p.z});
        if (auto* renderer = sns->gameObject().getComponent<MeshRenderer>())
            renderer->setMaterial(device.platform == RuntimePlatform::Android ? labelFacebookGPlus : labelFacebookTwitter);
    }
    invoke("showMenu", 2);
}

// One new press per frame at most: the first touch that began this frame on touch platforms, the
// primary mouse button elsewhere. A touch platform without a touch screen (a desktop trying the phone
// build) takes the mouse as its finger.
void MenuOptionsController::update() {
    if (!touchEnabled) return;
    const Input& input = world().input();
    if (world().device().usesTouchInput()) {
        for (const Touch& t : input.touches()) {
            if (t.phase == TouchPhase::Began) {
                processTouchPoint(t.position);
                return;
            }
        }
        if (input.touchCount() == 0 && input.getMouseButtonDown(0)) processTouchPoint(input.mousePosition());
        return;
    }
    if (input.getMouseButtonDown(0)) processTouchPoint(input.mousePosition());
}

void MenuOptionsController::processTouchPoint(Vec2 touchPoint) {
    Camera* camera = hudCamera.get();
    if (!camera) return;
    lastRay = camera->screenPointToRay({touchPoint.x, touchPoint.y, 0});
    if (!Physics::raycast(lastRay.origin, lastRay.direction, lastHit)) return;
    Transform* hit = lastHit.transform;
    auto is = [hit](GameObject* o) { return o && hit == &o->transform(); };

    switch (currentStatus) {
        case MenuStatus::selectFighter:
            if (listOfButtonFighters.size() >= 3) {
                if (is(listOfButtonFighters[0].get())) { touchEnabled = false; showF22(); return; }
                if (is(listOfButtonFighters[1].get())) { touchEnabled = false; showF17(); return; }
                if (is(listOfButtonFighters[2].get())) { touchEnabled = false; showS37(); return; }
            }
            if (is(buttonSelect.get())) {
                touchEnabled = false;
                nextStatus = MenuStatus::startGame;
                hideSelectFighter();
            } else if (is(buttonBack.get())) {
                touchEnabled = false;
                nextStatus = MenuStatus::mainMenu;
                hideSelectFighter();
            }
            return;
        case MenuStatus::mainMenu:
            // Leaderboard, more games and the social button have no action.
            if (is(objectOf(buttonStartGame))) {
                touchEnabled = false;
                nextStatus = MenuStatus::selectFighter;
                hideMenu();
            }
            return;
        case MenuStatus::startGame:
            return;
    }
}

void MenuOptionsController::move(GameObject* target, const Vec3& to, float time, float delay, const char* completion) {
    if (!target) return;
    TweenArgs args;
    args.time = time;
    args.delay = delay;
    args.easeType = Ease::linear;
    args.isLocal = true;
    args.onComplete = completion;
    args.onCompleteTarget = Ref<GameObject>(&gameObject());
    Tweens::moveTo(*target, to, args);
}

// --- choreographies

void MenuOptionsController::showMenu() {
    if (GameObject* cam = objectOf(mainCamera)) {
        move(cam, {6, 9, -27}, animationTime, 0);
        TweenArgs args;
        args.time = animationTime;
        args.easeType = Ease::linear;
        args.isLocal = true;
        args.onComplete = "f22DidShow";
        args.onCompleteTarget = Ref<GameObject>(&gameObject());
        Tweens::rotateTo(*cam, {25, 0, 0}, args);
    }
    move(objectOf(labelTitle1), {-0.7893392f, 5.930544f, -2}, 0.2f, 0);
    move(objectOf(labelTitle2), {1.94173f, 4.334165f, -2}, 0.2f, 0);
    move(objectOf(buttonStartGame), {0, -5.25f, -2}, 0.2f, 0.2f);
    move(objectOf(buttonLeaderboard), {0, -0.6760881f, -2}, 0.2f, 0.3f);
    move(objectOf(buttonMoreGames), {0, -3.225749f, -2}, 0.2f, 0.4f, "menuDidShow");
}

void MenuOptionsController::hideMenu() {
    touchEnabled = false;
    move(objectOf(labelTitle1), {-40, 7.25f, 9}, 0.2f, 0);
    move(objectOf(labelTitle2), {40, 4.5f, 9}, 0.2f, 0);
    move(objectOf(buttonStartGame), {-40, -5.25f, 9}, 0.2f, 0.2f);
    move(objectOf(buttonLeaderboard), {40, -1.5f, 9}, 0.2f, 0.3f);
    move(objectOf(buttonMoreGames), {-40, -3.5f, 9}, 0.2f, 0.4f, "menuDidHide");
}

void MenuOptionsController::showSelectFighter() {
    auto fighter = [this](std::size_t i) { return i < listOfButtonFighters.size() ? listOfButtonFighters[i].get() : nullptr; };
    move(objectOf(labelSelectFighterTitle1), {-0.7893392f, 5.930544f, -2}, 0.2f, 0);
    move(objectOf(labelSelectFighterTitle2), {1.94173f, 4.334165f, -2}, 0.2f, 0);
    move(fighter(0), {buttonsRightX, 2, -2}, 0.2f, 0.2f);
    move(fighter(1), {buttonsRightX, -0.5519066f, -2}, 0.2f, 0.3f);
    move(fighter(2), {buttonsRightX, -3.103813f, -2}, 0.2f, 0.4f, "selectFighterDidShow");
    move(objectOf(buttonSelect), {buttonSelectX, -3.103813f, -2}, 0.2f, 0.2f);
    move(objectOf(buttonBack), {buttonBackX, -5.78325f, -2}, 0.2f, 0.3f);
    showF22();
}

void MenuOptionsController::hideSelectFighter() {
    touchEnabled = false;
    auto fighter = [this](std::size_t i) { return i < listOfButtonFighters.size() ? listOfButtonFighters[i].get() : nullptr; };
    move(objectOf(labelSelectFighterTitle1), {-40, 5.930544f, -2}, 0.2f, 0);
    move(objectOf(labelSelectFighterTitle2), {40, 4.334165f, -2}, 0.2f, 0);
    move(fighter(0), {-40, 2, -2}, 0.2f, 0.2f);
    move(fighter(1), {40, -0.5519066f, -2}, 0.2f, 0.3f);
    move(fighter(2), {-40, -3.103813f, -2}, 0.2f, 0.4f, "selectFighterDidHide");
    move(objectOf(buttonSelect), {-40, -3.103813f, -2}, 0.2f, 0.2f);
    move(objectOf(buttonBack), {40, -5.78325f, -2}, 0.2f, 0.3f);
}

// --- jet selection

void MenuOptionsController::selectFighter(int index, const Vec3& cameraTarget, const char* completion) {
    world().prefs().setInt(StoredKeys::kCurrentFighter, index);
    if (GameObject* cam = objectOf(mainCamera)) {
        move(cam, cameraTarget, animationTime, 0);
        TweenArgs args;
        args.time = animationTime;
        args.easeType = Ease::linear;
        args.isLocal = true;
        args.onComplete = completion;
        args.onCompleteTarget = Ref<GameObject>(&gameObject());
        Tweens::rotateTo(*cam, {8.5f, 0, 0}, args);
    }
    for (std::size_t i = 0; i < listOfButtonFighters.size() && i < 3; ++i) {
        GameObject* button = listOfButtonFighters[i].get();
        if (!button) continue;
        TweenArgs args;
        args.time = animationTime;
        args.easeType = Ease::linear;
        args.isLocal = true;
        bool chosen = static_cast<int>(i) == index;
        Tweens::scaleTo(*button, chosen ? Vec3{0.5f, 1, 0.2f} : Vec3{0.35f, 1, 0.15f}, args);
    }
}

void MenuOptionsController::showF22() { selectFighter(0, {2.5f, 3, -25}, "f22DidShow"); }
void MenuOptionsController::showF17() { selectFighter(1, {9.5f, 3, -16}, "f17DidShow"); }
void MenuOptionsController::showS37() { selectFighter(2, {17, 3, -8.5f}, "s37DidShow"); }

// --- completions

void MenuOptionsController::menuDidShow() { touchEnabled = true; }
void MenuOptionsController::selectFighterDidShow() { touchEnabled = true; }
void MenuOptionsController::f22DidShow() { touchEnabled = true; }
void MenuOptionsController::f17DidShow() { touchEnabled = true; }
void MenuOptionsController::s37DidShow() { touchEnabled = true; }

void MenuOptionsController::menuDidHide() {
    currentStatus = MenuStatus::selectFighter;
    showSelectFighter();
}

void MenuOptionsController::selectFighterDidHide() {
    switch (nextStatus) {
        case MenuStatus::startGame:
            Utils::Ads::AdController::HideBanner();
            currentStatus = MenuStatus::startGame;
            gameObject().setActive(false);
            if (GameObject* loading = labelLoading.get()) loading->setActive(true);
            SceneManager::loadScene("GameScene01");
            break;
        case MenuStatus::mainMenu:
            currentStatus = MenuStatus::mainMenu;
            showMenu();
            break;
        case MenuStatus::selectFighter:
            break;
    }
}
