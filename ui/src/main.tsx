import { createRoot } from 'react-dom/client';
import { AppRoot } from './app/AppRoot';
import { applyAppearance } from './app/appearance';
import { I18nProvider } from './i18n/I18nProvider';
import { installFrontendLogger } from './lib/logger';
import './styles/index.css';

// Before the first paint: the stored appearance, then the logger, then the page.
applyAppearance();
installFrontendLogger();

createRoot(document.getElementById('root')!).render(
  <I18nProvider>
    <AppRoot />
  </I18nProvider>,
);
