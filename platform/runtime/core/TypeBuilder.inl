// Builds a class's table once, on first use of its StaticType().
#pragma once

namespace rt {

template <typename T>
const TypeInfo& TypeBuilder<T>::Build(const char* name, void (*describe)(TypeBuilder<T>&)) {
    auto* info = new TypeInfo();  // tables live as long as the program
    info->name = name;
    if constexpr (requires { T::Super::StaticType(); }) info->base = &T::Super::StaticType();
    if constexpr (std::is_base_of_v<Reflected, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>)
        info->create = [] { return std::unique_ptr<Reflected>(new T()); };
    info->isComponent = std::is_base_of_v<Component, T>;
    if constexpr (std::is_base_of_v<Behaviour, T> && !std::is_same_v<T, Behaviour>) {
        detail::FillBehaviourCallbacks(*info, !std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>,
                                       !std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>,
                                       !std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>);
    }
    TypeBuilder<T> builder(*info);
    describe(builder);
    types::Register(*info);
    return *info;
}

}  // namespace rt
