/*
 * Builds the prelude's source text once by joining four pieces: the head, which opens a strict
 * function of global and native and defines report; the console and timers parts, which run inside
 * it; and the body. The body installs AppRegistry, a NativeModules proxy that asks native for a
 * module only when it is first used and keeps every answer, undefined included,
 * TurboModuleRegistry, a UIManager that mirrors the view tree in JavaScript, and Linking. It ends
 * by returning the entry-point object and closing the function expression.
 */
#include "runtime/engine/Prelude.h"

#include <string>

#include "runtime/engine/PreludeParts.h"

namespace rn {
namespace {

// The function is left open here: the parts and kBody are joined after it, and kBody's last line
// closes both the function and the parenthesized expression, so the joined text is a single
// expression. report is defined first so that every later piece can log errors through
// native.reportError.
constexpr std::string_view kHead = R"JS((function (global, native) {
  'use strict';

  const report = (error) => native.reportError(error);
)JS";

// UIManager checks every argument before it calls native and updates its mirror only afterwards,
// so a refused call changes neither side. setChildren moves a child from its old parent;
// updateView deletes props given as null or undefined; removeView drops the whole subtree from the
// mirror but tells native only its root tag. dispatchViewEvent bubbles from the target through the
// parent links, calling each function prop named after the event; a handler that throws is
// reported and bubbling goes on, until stopPropagation is called or an unknown tag ends it.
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

  // Elements by tag: the view name, the parent tag, the child tags (an index, so that a removal
  // costs the removed subtree only) and the props (handlers are function props).
  const elements = new Map();
  const makeElement = (viewName, props) => ({ viewName, parent: null, children: new Set(), props });
  const checkTag = (tag) => {
    if (!Number.isSafeInteger(tag) || tag < 0) {
      throw new TypeError('a view tag must be a whole number from 0 to 2^53 - 1');
    }
    return tag;
  };
  const propsObject = (props) => (props !== null && typeof props === 'object') ? props : {};
  // Whether the element is the other one or one of its ancestors. Parent links never form a cycle
  // (setChildren refuses one), so the walk ends.
  const isSelfOrAncestor = (tag, of) => {
    for (let current = of; current !== null; current = elements.get(current).parent) {
      if (current === tag) return true;
    }
    return false;
  };
  global.UIManager = {
    createView(tag, viewName, rootTag, props) {
      checkTag(tag);
      if (elements.has(tag)) throw new Error('A view with tag ' + tag + ' already exists.');
      props = propsObject(props);
      native.createView(tag, String(viewName), rootTag, props);
      elements.set(tag, makeElement(String(viewName), Object.assign({}, props)));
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
      const parent = elements.get(parentTag);
      if (!parent) throw new Error('No view with tag ' + parentTag + '.');
      const tags = Array.from(childTags || [], checkTag);
      for (const tag of tags) {
        const child = elements.get(tag);
        if (!child) throw new Error('No view with tag ' + tag + '.');
        // Only an element with children can be an ancestor: building a deep tree stays linear.
        if (tag === parentTag || (child.children.size > 0 && isSelfOrAncestor(tag, parentTag))) {
          throw new Error('View ' + tag + ' cannot become a child of itself or of its own descendant ' +
                          parentTag + '.');
        }
      }
      native.setChildren(parentTag, tags);
      for (const tag of tags) {
        const child = elements.get(tag);
        if (child.parent !== null) elements.get(child.parent).children.delete(tag);
        child.parent = parentTag;
        parent.children.add(tag);
      }
    },
    removeView(tag) {
      checkTag(tag);
      const element = elements.get(tag);
      if (!element) return;
      if (element.parent !== null) elements.get(element.parent).children.delete(tag);
      const doomed = [tag];
      while (doomed.length > 0) {
        const current = doomed.pop();
        for (const child of elements.get(current).children) doomed.push(child);
        elements.delete(current);
      }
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
      elements.set(rootTag, makeElement('RootView', {}));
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

// The order is required: the head must come first because it opens the function, and kBody last
// because it holds the return and the closing brackets. The function-local static is initialized
// once even when several threads ask first.
std::string_view preludeSource() {
  // Made once and never destroyed: a JavaScript thread may still read it while the process ends.
  static const std::string* const source =
      new std::string(std::string(kHead) + std::string(consolePreludeSource()) +
                      std::string(timersPreludeSource()) + std::string(kBody));
  // The view points into the string that is never freed, so a caller may keep it for the life of
  // the process.
  return *source;
}

}  // namespace rn
