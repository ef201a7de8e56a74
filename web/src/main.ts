import { createApp, h } from 'vue'

createApp({ render: () => h('main', [h('h1', 'Merova ERP')]) }).mount('#app')
