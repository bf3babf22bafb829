// A behaviour that writes each callback it receives into one shared journal, so
// tests can check the order of callbacks across objects.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"

namespace rt::test {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Behaviour {
    RT_TYPE(Recorder, Behaviour)
public:
    std::string label = "r";
    int hits = 0;
    std::function<void(Recorder&)> onUpdate;  // run inside Update
    void Hit() { ++hits; Note("Hit"); }
    void HitWith(int n) { hits += n; Note("HitWith"); }
    Ref<GameObject> pointedAt;  // the last object PointAt was given
    void PointAt(GameObject* o) { pointedAt = o; Note("PointAt"); }
    void Note(const std::string& what) { Journal().push_back(label + "." + what); }

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
};

// An active object named `name` with a recorder labelled `label`, whose Awake and
// OnEnable are journaled under that label.
inline Recorder* Spawn(Engine& engine, const std::string& name, const std::string& label) {
    GameObject* o = engine.CreateObject(name);
    o->SetActive(false);
    Recorder* r = o->AddComponent<Recorder>();
    r->label = label;
    o->SetActive(true);
    return r;
}

// A fixture with an engine, the recorder registered and an empty journal.
class WithRecorders : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        Recorder::StaticType();
        Journal().clear();
    }
    Engine engine;
};

// Returns the journal entries that start with `prefix` (or all), then clears it.
inline std::vector<std::string> TakeJournal() {
    auto j = Journal();
    Journal().clear();
    return j;
}

}  // namespace rt::test
