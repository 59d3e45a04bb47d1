// The main menu: three jets on display, a camera that glides between viewpoints, and 3D buttons hit
// by a ray from the HUD camera. Two screens, main and fighter selection; every change of screen is a
// short choreography of linear tweens, and touches are ignored while one runs (each completion
// method lets them back in).
#pragma once

#include <vector>

#include "engine/Core.h"
#include "engine/Physics.h"
#include "engine/Render.h"

class MenuOptionsController : public engine::Component {
public:
    enum class MenuStatus { selectFighter = 0, mainMenu = 1, startGame = 2 };

    engine::Ref<engine::Camera> mainCamera;                 // its object is moved and turned by the tweens
    engine::Ref<engine::Camera> hudCamera;                  // touches are cast into the scene through it
    engine::Ref<engine::GameObject> labelTitle1;            // main screen titles
    engine::Ref<engine::GameObject> labelTitle2;
    engine::Ref<engine::GameObject> labelSelectFighterTitle1;   // selection screen titles
    engine::Ref<engine::GameObject> labelSelectFighterTitle2;
    engine::Ref<engine::Transform> buttonStartGame;         // main screen buttons
    engine::Ref<engine::Transform> buttonLeaderboard;
    engine::Ref<engine::Transform> buttonMoreGames;
    engine::Ref<engine::Transform> buttonSNS;
    engine::Ref<engine::GameObject> labelLoading;           // shown while the flight scene loads
    engine::AssetRef<engine::Material> labelFacebookGPlus;  // the social button's look on Android
    engine::AssetRef<engine::Material> labelFacebookTwitter;   // ... and everywhere else
    std::vector<engine::Ref<engine::GameObject>> listOfButtonFighters;   // 0 F22, 1 F17, 2 S37
    std::vector<engine::Ref<engine::GameObject>> listOfFighters;         // the jets on display; not read
    float animationTime = 1;                                // seconds of the camera and button-scale tweens
    engine::Ref<engine::GameObject> buttonSelect;
    engine::Ref<engine::GameObject> buttonBack;

    // --- run-time state (only this class changes it; public so the trace can watch it)
    float buttonsRightX = 7.7f;                             // jet buttons' local x, scaled to the screen
    float buttonSelectX = -6.5f;
    float buttonBackX = -9.05f;
    MenuStatus currentStatus = MenuStatus::mainMenu;
    MenuStatus nextStatus = MenuStatus::selectFighter;      // where a running hide leads
    bool touchEnabled = false;
    engine::Ray lastRay;                                    // scratch: the last touch ray
    engine::RaycastHit lastHit;                             // scratch: the last hit

    static inline const float SCREEN_REFERENCE = 1.5f;      // width / height the x positions are given for

    void start() override;
    void update() override;

    // --- choreographies and their completions (called by name by the tweens)
    void showMenu();
    void hideMenu();
    void showSelectFighter();
    void hideSelectFighter();
    void showF22();
    void showF17();
    void showS37();
    void menuDidShow();
    void selectFighterDidShow();
    void f22DidShow();
    void f17DidShow();
    void s37DidShow();
    void menuDidHide();
    void selectFighterDidHide();

    void processTouchPoint(engine::Vec2 touchPoint);

private:
    void selectFighter(int index, const engine::Vec3& cameraTarget, const char* completion);
    void move(engine::GameObject* target, const engine::Vec3& to, float time, float delay, const char* completion = "");
};

KESTRAVA_ENUM(MenuOptionsController::MenuStatus, selectFighter, mainMenu, startGame)
KESTRAVA_COMPONENT(MenuOptionsController,
    fields(mainCamera, hudCamera, labelTitle1, labelTitle2, labelSelectFighterTitle1, labelSelectFighterTitle2,
           buttonStartGame, buttonLeaderboard, buttonMoreGames, buttonSNS, labelLoading, labelFacebookGPlus,
           labelFacebookTwitter, listOfButtonFighters, listOfFighters, animationTime, buttonSelect, buttonBack),
    state(buttonsRightX, buttonSelectX, buttonBackX, currentStatus, nextStatus, touchEnabled),
    methods(showMenu, hideMenu, showSelectFighter, hideSelectFighter, showF22, showF17, showS37, menuDidShow,
            selectFighterDidShow, f22DidShow, f17DidShow, s37DidShow, menuDidHide, selectFighterDidHide))
