#include "runtime/engine/Prelude.h"

#include <string>

#include "runtime/engine/PreludeParts.h"

namespace rn {
namespace {

constexpr std::string_view kHead = R"JS((function (global, native) {
  'use strict';

  const report = (error) => native.reportError(error);
)JS";

constexpr std::string_view kBody = R"JS(
  const applications = new Map();
  global.AppRegistry = {
    registerComponent(name, provider) {
      applications.set(String(name), provider);
      return name;
    },
    getAppKeys() { return Array.from(applications.keys()); },
    runApplication(name, parameters) {
      const provider = applications.get(name);
      if (typeof provider !== 'function') {
        throw new Error('Application "' + name + '" has not been registered.');
      }
      const component = provider();
      if (typeof component !== 'function') {
        throw new Error('Application "' + name + '" did not provide a component.');
      }
      return component(parameters);
    },
  };

  const modules = new Map();
  const requireModule = (name) => {
    if (typeof name !== 'string') return undefined;
    if (!modules.has(name)) modules.set(name, native.requireModule(name));
    return modules.get(name);
  };
  // Listing the modules reads their names only; a module is made when it is first used.
  let moduleNames = null;
  const listModules = () => {
    if (moduleNames === null) moduleNames = native.moduleNames();
    return moduleNames;
  };
  global.NativeModules = new Proxy({}, {
    get: (target, name) => requireModule(name),
    has: (target, name) => requireModule(name) !== undefined,
    ownKeys: () => listModules().slice(),
    getOwnPropertyDescriptor: (target, name) => (listModules().includes(name)
      ? { get: () => requireModule(name), enumerable: true, configurable: true }
      : undefined),
  });
  global.TurboModuleRegistry = {
    get: requireModule,
    getEnforcing(name) {
      const module = requireModule(name);
      if (module === undefined) throw new Error('Native module "' + name + '" was not found.');
      return module;
    },
  };

  // Elements by tag: the view name, the parent tag and the props (handlers are function props).
  const elements = new Map();
  const checkTag = (tag) => {
    if (typeof tag !== 'number' || !Number.isInteger(tag)) throw new TypeError('a view tag must be an integer');
    return tag;
  };
  const propsObject = (props) => (props !== null && typeof props === 'object') ? props : {};
  global.UIManager = {
    createView(tag, viewName, rootTag, props) {
      checkTag(tag);
      if (elements.has(tag)) throw new Error('A view with tag ' + tag + ' already exists.');
      props = propsObject(props);
      native.createView(tag, String(viewName), rootTag, props);
      elements.set(tag, { viewName: String(viewName), parent: null, props: Object.assign({}, props) });
    },
    updateView(tag, viewName, props) {
      checkTag(tag);
      const element = elements.get(tag);
      if (!element) throw new Error('No view with tag ' + tag + '.');
      props = propsObject(props);
      native.updateView(tag, element.viewName, props);
      for (const key of Object.keys(props)) {
        if (props[key] === null || props[key] === undefined) delete element.props[key];
        else element.props[key] = props[key];
      }
    },
    setChildren(parentTag, childTags) {
      checkTag(parentTag);
      if (!elements.has(parentTag)) throw new Error('No view with tag ' + parentTag + '.');
      const tags = Array.from(childTags || [], checkTag);
      for (const tag of tags) {
        if (!elements.has(tag)) throw new Error('No view with tag ' + tag + '.');
      }
      native.setChildren(parentTag, tags);
      for (const tag of tags) elements.get(tag).parent = parentTag;
    },
    removeView(tag) {
      checkTag(tag);
      if (!elements.has(tag)) return;
      const doomed = new Set([tag]);
      let grew = true;
      while (grew) {
        grew = false;
        for (const [other, element] of elements) {
          if (!doomed.has(other) && doomed.has(element.parent)) { doomed.add(other); grew = true; }
        }
      }
      for (const other of doomed) elements.delete(other);
      native.removeView(tag);
    },
    viewManagerNames() { return native.viewManagerNames(); },
    hasViewManagerConfig(name) { return native.hasViewNamed(String(name)); },
  };

  const urlListeners = new Set();
  let initialURL = null;
  global.Linking = {
    addEventListener(type, listener) {
      if (type !== 'url' || typeof listener !== 'function') {
        throw new TypeError('Linking.addEventListener expects "url" and a function');
      }
      urlListeners.add(listener);
      return { remove: () => { urlListeners.delete(listener); } };
    },
    removeAllListeners() { urlListeners.clear(); },
    getInitialURL() { return Promise.resolve(initialURL); },
    openURL(url) { return native.openURL(url); },
    canOpenURL(url) { return native.canOpenURL(url); },
  };

  return {
    registerRoot(rootTag) {
      elements.set(rootTag, { viewName: 'RootView', parent: null, props: {} });
    },
    runApplication(name, rootTag) {
      global.AppRegistry.runApplication(name, { rootTag: rootTag, initialProps: {} });
    },
    dispatchViewEvent(tag, eventName, payload) {
      let stopped = false;
      const event = {
        nativeEvent: payload,
        target: tag,
        currentTarget: tag,
        stopPropagation() { stopped = true; },
      };
      for (let current = tag; current !== null && current !== undefined && !stopped;) {
        const element = elements.get(current);
        if (!element) break;
        const handler = element.props[eventName];
        if (typeof handler === 'function') {
          event.currentTarget = current;
          try { handler(event); } catch (error) { report(error); }
        }
        current = element.parent;
      }
    },
    setInitialURL(url) { initialURL = url; },
    emitURL(url) {
      for (const listener of Array.from(urlListeners)) {
        try { listener({ url: url }); } catch (error) { report(error); }
      }
    },
  };
}))JS";

}  // namespace

std::string_view preludeSource() {
  // Made once and never destroyed: a JavaScript thread may still read it while the process ends.
  static const std::string* const source =
      new std::string(std::string(kHead) + std::string(consolePreludeSource()) +
                      std::string(timersPreludeSource()) + std::string(kBody));
  return *source;
}

}  // namespace rn
