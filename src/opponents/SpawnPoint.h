// One place enemies arrive from: a list of enemy templates and a list of marker points. A wave
// creates one enemy at every marker, each of a kind picked at random.
#pragma once

#include <vector>

#include "engine/Core.h"

class SpawnPoint : public engine::Component {
public:
    std::vector<engine::TemplateRef> listOfEnemyTemplate;    // kinds this point may create; not empty
    std::vector<engine::Ref<engine::Transform>> listOfPoints; // markers, visible only while editing

    void start() override;
    void spawn();
};

KESTRAVA_COMPONENT(SpawnPoint, fields(listOfEnemyTemplate, listOfPoints), methods(spawn))
